#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/HostFile.h"
#include "platform/hostapp/Files.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory holding "movie.swf" with the text "previous".
class HostFileTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    hostapp::ResetFileFaults();
    dir_ = fs::path(testing::TempDir()) /
           ("hostcore_files_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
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
    file->WriteBytes("<HTML>\r\n", 8);
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_TRUE(file->Close()) << name.size() << " characters";
    HostFile::Free(file);
    EXPECT_EQ(Contents(), "<HTML>\r\n");
  }
}

TEST_F(HostFileTest, FreeWithoutCloseLeavesThePreviousFile) {
  HostFile* file = OpenTarget();
  file->WriteBytes("half a movie", 12);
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

TEST_F(HostFileTest, FailedCloseLeavesNoTemporary) {
  HostFile* file = OpenTarget();
  file->WriteBytes("FWS", 3);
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

TEST_F(HostFileTest, AllocationCanFail) {
  hostapp::FailAllAllocations();
  EXPECT_EQ(HostFile::Alloc(), nullptr);
}

}  // namespace
