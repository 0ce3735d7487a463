#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/HostFile.h"
#include "platform/hostapp/Files.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/WrittenFiles.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory holding "movie.swf" with the text "previous".
class HostFileTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    hostapp::ResetFileFaults();
    dir_ = FreshTestDirectory("ravelin-files");
    target_ = (dir_ / "movie.swf").string();
    std::ofstream(target_, std::ios::binary) << "previous";
  }
  void TearDown() override {
    hostapp::ResetFileFaults();
    fs::remove_all(dir_);
    HostFixture::TearDown();
  }

  std::string Contents() const {
    std::ifstream in(target_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int FilesInDirectory() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  HostFile* OpenTarget() {
    HostFile* file = HostFile::Alloc();
    EXPECT_NE(file, nullptr);
    if (file) {
      EXPECT_TRUE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
    }
    return file;
  }

  fs::path dir_;
  std::string target_;
};

TEST_F(HostFileTest, CloseReplacesTheTarget) {
  HostFile* file = OpenTarget();
  ASSERT_TRUE(file->WriteBytes("FWS", 3));
  ASSERT_TRUE(file->WriteBytes("\x04", 1));
  EXPECT_EQ(Contents(), "previous") << "nothing shows before Close";
  EXPECT_TRUE(file->Close());
  HostFile::Free(file);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Contents(), "FWS\x04");
  EXPECT_EQ(FilesInDirectory(), 1);
}

TEST_F(HostFileTest, NewFileAppearsOnlyOnClose) {
  const std::string names[] = {"page.html", std::string(250, 'n') + ".swf"};
  for (const std::string& name : names) {
    target_ = (dir_ / name).string();
    HostFile* file = OpenTarget();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->WriteBytes("<HTML>\r\n", 8));
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_TRUE(file->Close()) << name.size() << " characters";
    HostFile::Free(file);
    EXPECT_EQ(Contents(), "<HTML>\r\n");
  }
}

TEST_F(HostFileTest, FreeWithoutCloseLeavesThePreviousFile) {
  HostFile* file = OpenTarget();
  ASSERT_TRUE(file->WriteBytes("half a movie", 12));
  HostFile::Free(file);
  EXPECT_EQ(Contents(), "previous");
  EXPECT_EQ(FilesInDirectory(), 1) << "the temporary file is removed";
}

TEST_F(HostFileTest, FailedWriteLeavesThePreviousFile) {
  HostFile* file = OpenTarget();
  ASSERT_TRUE(file->WriteBytes("FWS", 3));
  hostapp::FailNextFileWrite();
  EXPECT_FALSE(file->WriteBytes("more", 4));
  EXPECT_FALSE(file->WriteBytes("after", 5)) << "a failed file takes no more writes";
  EXPECT_FALSE(file->Close());
  HostFile::Free(file);
  EXPECT_EQ(Contents(), "previous");
  EXPECT_EQ(FilesInDirectory(), 1);
}

// The command line's file family notes a write that fails (a full disk) with the system's
// reason, once only, though the abandoned file is closed after it; the command line gives the
// reason when the export ends, so the console holds nothing yet.
TEST_F(HostFileTest, TheCommandLineNotesAFailedWriteOnceWithTheSystemsReason) {
  const HostFileServices* family = hostapp::RecordingFileFamily();
  hostapp::ForgetWrittenFiles();
  HostFileData* file = family->Alloc();
  const HostFilename name(target_.c_str());
  ASSERT_TRUE(family->Open(file, name.Handle(), 2, 1, 1, "SWFL", "SWF2"));
  ASSERT_TRUE(family->WriteBytes(file, "FWS", 3));
  hostapp::FailNextFileWrite();
  EXPECT_FALSE(family->WriteBytes(file, "more", 4));
  EXPECT_FALSE(family->Close(file));
  family->Free(file);
  EXPECT_TRUE(Console().empty());
  const auto failed = hostapp::FailedFiles();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].path, target_);
  EXPECT_NE(failed[0].reason.find(": No space left on device"), std::string::npos) << failed[0].reason;
  EXPECT_TRUE(hostapp::WrittenFiles().empty());
  EXPECT_EQ(Contents(), "previous");
  hostapp::ForgetWrittenFiles();
}

TEST_F(HostFileTest, FailedCloseLeavesNoTemporary) {
  HostFile* file = OpenTarget();
  ASSERT_TRUE(file->WriteBytes("FWS", 3));
  fs::remove(target_);
  fs::create_directory(target_);          // the rename over it can only fail now
  fs::create_directory(target_ + "/keep");
  EXPECT_FALSE(file->Close());
  HostFile::Free(file);
  EXPECT_TRUE(fs::is_directory(target_));
  EXPECT_EQ(FilesInDirectory(), 1);
}

TEST_F(HostFileTest, OpenRefusals) {
  HostFile* file = HostFile::Alloc();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Open(HostFilename((dir_ / "missing" / "m.swf").c_str()), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_FALSE(file->Open(HostFilename(dir_.c_str()), 2, 1, 1, "SWFL", "SWF2")) << "a directory";
  EXPECT_FALSE(file->Open(HostFilename(""), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_FALSE(file->Open(HostFilename(target_.c_str()), 1, 1, 1, "SWFL", "SWF2")) << "read mode";
  EXPECT_FALSE(file->WriteBytes("x", 1)) << "not open";
  EXPECT_FALSE(file->Close());
  ASSERT_TRUE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_FALSE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2")) << "already open";
  EXPECT_FALSE(file->WriteBytes(nullptr, 4));
  HostFile::Free(file);
  EXPECT_EQ(Contents(), "previous");
  EXPECT_EQ(FilesInDirectory(), 1);
}

// Replacing a file replaces what it is, not how it is reached or who may touch it: a link stays
// a link and its target gets the new content, and the file keeps its permissions.
TEST_F(HostFileTest, ReplacingKeepsTheModeAndWritesThroughALink) {
  fs::permissions(target_, fs::perms(0640));
  fs::create_symlink("movie.swf", dir_ / "link.swf");
  const std::string link = (dir_ / "link.swf").string();
  HostFile* file = HostFile::Alloc();
  ASSERT_TRUE(file->Open(HostFilename(link.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  ASSERT_TRUE(file->WriteBytes("new", 3));
  ASSERT_TRUE(file->Close());
  HostFile::Free(file);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(), "new");
  EXPECT_EQ(fs::status(target_).permissions(), fs::perms(0640));
  EXPECT_EQ(FilesInDirectory(), 2);
}

// A read-only file is only replaced when the host was told to; it stays read-only.
TEST_F(HostFileTest, AReadOnlyFileIsReplacedOnlyWhenAllowed) {
  fs::permissions(target_, fs::perms(0444));
  HostFile* file = HostFile::Alloc();
  EXPECT_FALSE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_EQ(hostapp::FileFailure(file->Handle()), target_ + ": the file is read-only, so it is not replaced");
  hostapp::ReplaceReadOnlyFiles(true);
  ASSERT_TRUE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  ASSERT_TRUE(file->WriteBytes("new", 3));
  ASSERT_TRUE(file->Close());
  HostFile::Free(file);
  EXPECT_EQ(Contents(), "new");
  EXPECT_EQ(fs::status(target_).permissions(), fs::perms(0444));
}

// The kept file is refused by every name that reaches it; other files, and the file itself once
// it is no longer kept, are written as usual.
TEST_F(HostFileTest, TheKeptFileIsNotReplacedByAnyName) {
  fs::create_symlink("movie.swf", dir_ / "link.swf");
  fs::create_hard_link(target_, dir_ / "hard.swf");
  std::string reason;
  ASSERT_TRUE(hostapp::KeepUnreplaced(target_, reason)) << reason;
  hostapp::ReplaceReadOnlyFiles(true);
  HostFile* file = HostFile::Alloc();
  for (const char* name : {"movie.swf", "link.swf", "hard.swf", "./movie.swf"}) {
    const std::string path = (dir_ / name).string();
    EXPECT_FALSE(file->Open(HostFilename(path.c_str()), 2, 1, 1, "SWFL", "SWF2")) << name;
    EXPECT_NE(hostapp::FileFailure(file->Handle()).find("it is the scene being exported"), std::string::npos)
        << hostapp::FileFailure(file->Handle());
  }
  const std::string other = (dir_ / "other.swf").string();
  ASSERT_TRUE(file->Open(HostFilename(other.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(Contents(), "previous");
  EXPECT_FALSE(hostapp::KeepUnreplaced((dir_ / "missing.json").string(), reason));
  EXPECT_NE(reason.find("missing.json: No such file or directory"), std::string::npos) << reason;

  ASSERT_TRUE(hostapp::KeepUnreplaced("", reason));
  ASSERT_TRUE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  ASSERT_TRUE(file->WriteBytes("new", 3));
  ASSERT_TRUE(file->Close());
  HostFile::Free(file);
  EXPECT_EQ(Contents(), "new");
}

// A write killed half way leaves its temporary behind; the next write to that target removes it.
// Temporaries of a process that still runs, and other files, are left alone.
TEST_F(HostFileTest, TheNextWriteRemovesStaleTemporariesOfItsTarget) {
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = "." + std::string("movie.swf") + "." + std::to_string(gone) + "-0.tmp";
  const std::string running = ".movie.swf." + std::to_string(getppid()) + "-0.tmp";
  const std::string others[] = {running, ".movie.swf.notes.tmp", ".other.swf." + std::to_string(gone) + "-0.tmp"};
  std::ofstream(dir_ / stale) << "half";
  for (const std::string& name : others) std::ofstream(dir_ / name) << "keep";
  // The kept file (the scene being exported) may bear a stale temporary's name.
  const std::string kept = ".movie.swf." + std::to_string(gone) + "-1.tmp";
  std::ofstream(dir_ / kept) << "scene";
  std::string reason;
  ASSERT_TRUE(hostapp::KeepUnreplaced((dir_ / kept).string(), reason)) << reason;
  HostFile* file = OpenTarget();
  HostFile* second = OpenTarget();  // this process's own open temporary is not stale
  ASSERT_TRUE(file->WriteBytes("new", 3));
  ASSERT_TRUE(file->Close());
  HostFile::Free(file);
  HostFile::Free(second);
  EXPECT_FALSE(fs::exists(dir_ / stale));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::exists(dir_ / kept));
}

// Every refusal says why in the system's words and names the path.
TEST_F(HostFileTest, AFailureKeepsItsReason) {
  HostFile* file = HostFile::Alloc();
  const std::string missing = (dir_ / "missing").string();
  EXPECT_FALSE(file->Open(HostFilename((missing + "/m.swf").c_str()), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_EQ(hostapp::FileFailure(file->Handle()), missing + ": No such file or directory");
  EXPECT_FALSE(file->Open(HostFilename(dir_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_EQ(hostapp::FileFailure(file->Handle()), dir_.string() + ": Is a directory");
  ASSERT_TRUE(file->Open(HostFilename(target_.c_str()), 2, 1, 1, "SWFL", "SWF2"));
  EXPECT_EQ(hostapp::FileFailure(file->Handle()), "");
  hostapp::FailNextFileWrite();
  EXPECT_FALSE(file->WriteBytes("x", 1));
  EXPECT_FALSE(file->Close());
  EXPECT_NE(hostapp::FileFailure(file->Handle()).find("No space left on device"), std::string::npos);
  HostFile::Free(file);
}

TEST_F(HostFileTest, AllocationCanFail) {
  hostapp::FailAllAllocations();
  EXPECT_EQ(HostFile::Alloc(), nullptr);
}

}  // namespace
