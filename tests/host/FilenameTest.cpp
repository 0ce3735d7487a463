/*
 * Tests HostFilename: editing the suffix, file and directory, joining parts, splitting into
 * directory and file, copying, the existence query and file selection. Edits runs a table of
 * closures on fresh names and checks both the accepted flag and the text afterwards, which for a
 * refused edit is the original path. File selection goes through a handler set with
 * hostapp::SetFileSelectHandler, which is cleared again at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "host/HostFilename.h"
#include "host/HostGeneral.h"
#include "platform/hostapp/Filenames.h"
#include "tests/support/HostFixture.h"

namespace {

class HostFilenameTest : public HostFixture {};

struct EditCase {
  const char* path;
  const char* operation;
  std::function<bool(HostFilename&)> edit;
  bool accepted;
  // The expected text after the edit, whether or not the edit was accepted.
  const char* result;
};

TEST_F(HostFilenameTest, Edits) {
  const HostFilename dir("/out/movies");
  const HostFilename file("/elsewhere/scene.c4d");
  // SetSuffix takes the suffix with or without its dot and replaces only the last suffix of the
  // final part, so film.tar.gz becomes film.tar.html. A dot in a directory name is not a suffix,
  // and .hidden keeps its leading dot as part of the name. A path ending in a slash, an empty path
  // or a suffix holding a slash is refused.
  const EditCase cases[] = {
      {"/a/film.txt", "SetSuffix swf", [](HostFilename& f) { return f.SetSuffix("swf"); }, true,
       "/a/film.swf"},
      {"/a/film", "SetSuffix swf", [](HostFilename& f) { return f.SetSuffix("swf"); }, true,
       "/a/film.swf"},
      {"/a/film.tar.gz", "SetSuffix .html", [](HostFilename& f) { return f.SetSuffix(".html"); },
       true, "/a/film.tar.html"},
      {"/a.b/film", "SetSuffix swf", [](HostFilename& f) { return f.SetSuffix("swf"); }, true,
       "/a.b/film.swf"},
      {"/a/.hidden", "SetSuffix swf", [](HostFilename& f) { return f.SetSuffix("swf"); }, true,
       "/a/.hidden.swf"},
      {"/a/", "SetSuffix swf", [](HostFilename& f) { return f.SetSuffix("swf"); }, false, "/a/"},
      {"", "SetSuffix swf", [](HostFilename& f) { return f.SetSuffix("swf"); }, false, ""},
      {"/a/film", "SetSuffix x/y", [](HostFilename& f) { return f.SetSuffix("x/y"); }, false,
       "/a/film"},
      {"/a/film.swf", "ClearSuffix", [](HostFilename& f) { return f.ClearSuffix(); }, true,
       "/a/film"},
      {"/a.b/film", "ClearSuffix", [](HostFilename& f) { return f.ClearSuffix(); }, true,
       "/a.b/film"},
      {"/plugins", "Concat res", [](HostFilename& f) { return f.Concat("res"); }, true,
       "/plugins/res"},
      {"/plugins/", "Concat /res", [](HostFilename& f) { return f.Concat("/res"); }, true,
       "/plugins/res"},
      {"", "Concat res", [](HostFilename& f) { return f.Concat("res"); }, true, "res"},
      {"/plugins", "Concat empty", [](HostFilename& f) { return f.Concat(""); }, false,
       "/plugins"},
      {"/a/film.swf", "SetFile", [&](HostFilename& f) { return f.SetFile(file); }, true,
       "/a/scene.c4d"},
      {"film.swf", "SetFile", [&](HostFilename& f) { return f.SetFile(file); }, true,
       "scene.c4d"},
      {"/a/film.swf", "SetDirectory", [&](HostFilename& f) { return f.SetDirectory(dir); }, true,
       "/out/movies/film.swf"},
      {"/film.swf", "SetFile", [&](HostFilename& f) { return f.SetFile(file); }, true,
       "/scene.c4d"},
  };
  // Concat joins with exactly one slash, gives the part alone on an empty name and refuses an
  // empty part; SetFile keeps the directory and takes only the file part of its argument, while
  // SetDirectory keeps the file part.
  for (const EditCase& c : cases) {
    HostFilename f(c.path);
    EXPECT_EQ(c.edit(f), c.accepted) << c.path << " " << c.operation;
    EXPECT_STREQ(f.CText(), c.result) << c.path << " " << c.operation;
  }
}

TEST_F(HostFilenameTest, Parts) {
  struct Case {
    const char* path;
    const char* directory;
    const char* file;
  };
  // The directory part drops its final slash except at the root, which stays "/"; a path ending in
  // a slash has an empty file part.
  const Case cases[] = {
      {"/a/b/film.swf", "/a/b", "film.swf"},
      {"film.swf", "", "film.swf"},
      {"/film.swf", "/", "film.swf"},
      {"/a/b/", "/a/b", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const HostFilename f(c.path);
    EXPECT_STREQ(f.DirectoryPart().CText(), c.directory) << c.path;
    EXPECT_STREQ(f.FilePart().CText(), c.file) << c.path;
  }
  EXPECT_STREQ(HostFilename("/a/film.swf").FileString().CText(), "/a/film.swf");
}

TEST_F(HostFilenameTest, CopiesAreIndependent) {
  HostFilename a("/a/film.swf");
  HostFilename b(a);
  ASSERT_TRUE(a.SetSuffix("html"));
  EXPECT_STREQ(b.CText(), "/a/film.swf");
  // Each copy holds its own handle.
  EXPECT_NE(a.Handle(), b.Handle());
}

TEST_F(HostFilenameTest, FileExistsReadsThePath) {
  // The process in the name: ctest may run this test in two processes at once.
  const std::string path = testing::TempDir() + "/hostcore_exists_" + std::to_string(::getpid()) + ".txt";
  // Removed first so a file left by an earlier run cannot make the first check pass.
  std::remove(path.c_str());
  const HostFilename name(path.c_str());
  EXPECT_FALSE(HostFileExists(name.Handle()));
  std::ofstream(path) << "x";
  EXPECT_TRUE(HostFileExists(name.Handle()));
  std::remove(path.c_str());
}

TEST_F(HostFilenameTest, FileSelectionGoesThroughTheHostsHandler) {
  HostFilename f("/a/film.swf");
  // With no handler installed, selection counts as cancelled and returns false.
  EXPECT_FALSE(f.SelectFile(0, kHostSelectSave, nullptr)) << "no handler: cancelled";
  // Replaces the directory of the current path with /chosen and refuses anything but a save
  // request.
  hostapp::SetFileSelectHandler([](std::string& path, int, int flags, const std::string&) {
    if (flags != kHostSelectSave) return false;
    path = "/chosen/" + path.substr(path.rfind('/') + 1);
    return true;
  });
  EXPECT_TRUE(f.SelectFile(0, kHostSelectSave, nullptr));
  EXPECT_STREQ(f.CText(), "/chosen/film.swf");
  EXPECT_FALSE(f.SelectFile(0, kHostSelectLoad, "Open"));
  EXPECT_STREQ(f.CText(), "/chosen/film.swf") << "a cancelled selection keeps the name";
  // Cleared so later tests start with no handler.
  hostapp::SetFileSelectHandler(nullptr);
}

}  // namespace
