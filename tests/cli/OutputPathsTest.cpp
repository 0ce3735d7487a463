// Where the movie goes and what is said when it cannot be written, through the real binary:
// --output takes a relative path from the current directory, a path stored in the scene goes
// beside it, and a write that fails late gives the system's reason and keeps the old movie.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// RENDER and STORED are replaced: the render settings' output file, the stored output path.
const std::string kScene = R"({"ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 90},
  "render": {"output": "RENDER"},
  "view": {"editor": {"position": [0, 0, -400]}},
  "objects": [{"type": "cube", "name": "Box"}],
  "pluginData": {"1008095": {"container": {"1000": {"int": 1}, "1008": {"text": "STORED"}}}}})";

class OutputPaths : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-output"); }
  void TearDown() override { fs::remove_all(dir); }

  void PutScene(const fs::path& path, const std::string& render, const std::string& stored) {
    std::string scene = kScene;
    scene.replace(scene.find("RENDER"), 6, render);
    scene.replace(scene.find("STORED"), 6, stored);
    fs::create_directories(path.parent_path());
    WriteFileBytes(path, scene);
  }

  fs::path dir;
};

TEST_F(OutputPaths, OutputStartsFromTheCurrentDirectoryAndAStoredPathFromTheScene) {
  struct Case {
    const char* options;
    const char* render;
    const char* stored;
    const char* written;  // relative to the current directory
    int frames;
  };
  // The render settings give the document's range, the stored record only the output path; the
  // document's range is exported without a range of the options' or the record's.
  const Case cases[] = {
      {"--output a.swf", "", "", "a.swf", 37},
      {"--output ./b", "", "", "b.swf", 37},
      {"--output out/", "", "", "out/a.swf", 37},
      {"--output out/../c", "", "", "c.swf", 37},
      {"--output scenes/d", "", "", "scenes/d.swf", 37},
      {"", "", "stored", "scenes/stored.swf", 37},
      {"--take-render-settings", "render", "", "scenes/render.swf", 91},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    PutScene(dir / "scenes" / "a.json", c.render, c.stored);
    const auto run = RunRavelin(dir, "", std::string("scenes/a.json ") + c.options);
    ASSERT_EQ(run.status, 0) << c.options << "\n" << run.output;
    const fs::path written = dir / c.written;
    EXPECT_TRUE(Says(run, "ravelin: wrote ")) << c.options;
    swfread::Movie movie;
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile(written.string(), movie, error)) << c.options << ": " << error << "\n" << run.output;
    EXPECT_EQ(movie.frameCount, c.frames) << c.options;
    // One movie, where the case says, and no other.
    int movies = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) movies += entry.path().extension() == ".swf";
    EXPECT_EQ(movies, 1) << c.options << "\n" << run.output;
  }
}

// A movie write that fails once the frames are made (here the file size limit a shell sets,
// which fails the write as a full disk does) says why in the system's words, once: the plug-in
// names the file, the closing line gives the reason, and no other line says it again. The old
// movie stays, with no temporary beside it.
TEST_F(OutputPaths, AWriteThatFailsLateSaysTheSystemsReasonOnceAndKeepsTheOldMovie) {
  PutScene(dir / "scene.json", "", "");
  PutOldFiles(dir, false);
  const auto run = RunRavelin(dir, "trap '' XFSZ; ulimit -f 2;",
                              "scene.json --style filled --last-frame 90 --fps 30 --output movie --overwrite");
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string movie = (dir / "movie.swf").string();
  std::vector<std::string> naming;  // the lines that tell of the failed write
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    for (const char* words : {"not written", "cannot write", "could not write"}) {
      if (line.find(words) != std::string::npos) {
        naming.push_back(line);
        break;
      }
    }
  }
  ASSERT_EQ(naming.size(), 2u) << run.output;
  EXPECT_EQ(naming[0], "Ravelin: the movie " + movie + " was not written");
  EXPECT_EQ(naming[1].rfind("ravelin: no movie was written: cannot write " + movie + " (", 0), 0u) << naming[1];
  EXPECT_NE(naming[1].find(": File too large)"), std::string::npos) << naming[1];
  EXPECT_EQ(ReadFileBytes(dir / "movie.swf"), kOldMovie);
  EXPECT_EQ(FileNamesIn(dir), (std::set<std::string>{"movie.swf", "scene.json"}));
}

}  // namespace
