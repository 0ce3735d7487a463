// The headless export with the host refusing one allocation after another: each run either
// writes the movie its stored settings ask for and answers 0, or answers non-zero, and leaves
// nothing allocated and no stray file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/hostapp/CommandLine.h"
#include "platform/hostapp/HeadlessExport.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// Stored settings that differ from the defaults: 0 to 6 at 30 fps into a 6 fps movie of 40 x 30
// pixels on a black background.
const char* kScene = R"({"ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 30, "time": 0},
  "view": {"editor": {"position": [0, 0, -10]}},
  "objects": [{"type": "cube", "name": "Box"}],
  "pluginData": {"1008095": {"container": {"1000": {"int": 1}, "1002": {"int": 10}, "1003": {"int": 10037},
    "1004": {"int": 10048}, "1005": {"int": 6}, "1006": {"int": 40}, "1007": {"int": 30},
    "1009": {"vector": [0, 0, 0]}, "1010": {"real": 1}}}}})";

TEST(HeadlessExportUnderMemoryFaults, AnswersZeroOnlyForTheMovieAskedFor) {
  const fs::path dir = FreshTestDirectory("ravelin-headless");
  std::ofstream(dir / "scene.json") << kScene;
  hostapp::CommandLine options;
  options.scene = (dir / "scene.json").string();
  options.plugin = RAVELIN_PLUGIN_PATH;
  options.overwrite = true;
  hostapp::GadgetChange output;
  output.kind = hostapp::GadgetChange::Kind::Text;
  output.gadget = 10051;
  output.text = (dir / "movie").string();
  output.option = "--output";
  options.changes.push_back(output);
  const std::string movie = (dir / "movie.swf").string();

  int refused = 0;
  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    const int status = hostapp::RunHeadlessExport(options);
    step.Disarm();
    if (status != 0) {
      EXPECT_TRUE(step.Failed()) << "the export that ran untouched answered " << status;
      ++refused;
      fs::remove(movie);
      return;
    }
    swfread::Movie read;
    std::string error;
    ASSERT_TRUE(swfread::ReadSwfFile(movie, read, error)) << error;
    EXPECT_EQ(read.frameCount, 3);
    EXPECT_EQ(read.frame.xmax, 40 * 20);
    EXPECT_EQ(read.rate, 6);
    const auto backgrounds = read.TagsWithCode(swfread::kSetBackgroundColor);
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0]->background, (swfread::Color{0, 0, 0, 255}));
    fs::remove(movie);
  }, {.cap = 20000, .folder = dir.string()});
  EXPECT_GT(refused, 0);
  fs::remove_all(dir);
}

}  // namespace
