// Settings a scene leaves out, through the real binary with the movie read back: a stored record
// that holds only some keys, one whose keys have the wrong type, and render settings the scene
// does not give.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// A scene of three seconds at 30 frames per second; RENDER and PLUGINDATA are replaced.
const std::string kScene = R"({"ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 90},
  RENDER
  "view": {"editor": {"position": [0, 0, -10]}},
  "objects": [{"type": "cube", "name": "Box"}]
  PLUGINDATA})";

std::string Scene(const std::string& render, const std::string& pluginData) {
  std::string scene = kScene;
  scene.replace(scene.find("RENDER"), 6, render.empty() ? "" : render + ",");
  scene.replace(scene.find("PLUGINDATA"), 10, pluginData.empty() ? "" : ", \"pluginData\": " + pluginData);
  return scene;
}

// The exporter's record holding key 1000 = 1 and these keys.
std::string Stored(const std::string& keys) {
  return R"({"1008095": {"container": {"1000": {"int": 1})" + (keys.empty() ? "" : ", " + keys) + "}}}";
}

struct MovieFormat {
  int frames, rate, width, height;
};

// The document's own range, frames 0 to 90 (3 s), at 12 frames per second.
constexpr MovieFormat kDefaults = {37, 12, 320, 240};

class SettingDefaults : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-defaults"); }
  void TearDown() override { fs::remove_all(dir); }

  // Exports the scene to dir/movie.swf; false when that failed.
  bool Export(const std::string& scene, const std::string& options, CommandResult& run) {
    fs::remove(dir / "movie.swf");
    WriteFileBytes(dir / "scene.json", scene);
    run = RunRavelin(dir, "", "scene.json --output movie " + options);
    return run.status == 0;
  }

  void ExpectMovie(const MovieFormat& want, const std::string& what) {
    swfread::Movie movie;
    std::string error;
    ASSERT_TRUE(swfread::ReadSwfFile((dir / "movie.swf").string(), movie, error)) << what << ": " << error;
    EXPECT_EQ(movie.frameCount, want.frames) << what;
    EXPECT_EQ(movie.rate, want.rate) << what;
    EXPECT_EQ(movie.frame.xmax, want.width * 20) << what;
    EXPECT_EQ(movie.frame.ymax, want.height * 20) << what;
    const auto backgrounds = movie.TagsWithCode(swfread::kSetBackgroundColor);
    ASSERT_EQ(backgrounds.size(), 1u) << what;
    EXPECT_EQ(backgrounds[0]->background, (swfread::Color{255, 255, 255, 255})) << what;
  }

  fs::path dir;
};

// Each key a record leaves out takes the value it has without a record; a container that is no
// record (key 1000 missing or not 1) is passed over whole.
TEST_F(SettingDefaults, AStoredRecordChangesOnlyTheKeysItHolds) {
  struct Case {
    std::string pluginData;
    const char* options;
    MovieFormat want;
  };
  const Case cases[] = {
      {Stored(R"("1003": {"int": 10043})"), "", kDefaults},
      {Stored(R"("1003": {"int": 10037})"), "--fps 10 --width 64 --height 48", {31, 10, 64, 48}},
      {Stored(R"("1001": {"int": 60})"), "", {13, 12, 320, 240}},
      {"", "--first-frame 60", {13, 12, 320, 240}},
      {Stored(R"("1002": {"int": 30}, "1005": {"int": 25})"), "", {26, 25, 320, 240}},
      {Stored(R"("1007": {"int": 100})"), "--last-frame 15", {7, 12, 320, 100}},
      {Stored(""), "", kDefaults},
      {R"({"1008095": {"container": {"1000": {"int": 99}, "1005": {"int": 0}}}})", "", kDefaults},
      {R"({"1008095": {"container": {}}})", "", kDefaults},
  };
  for (const Case& c : cases) {
    CommandResult run;
    ASSERT_TRUE(Export(Scene("", c.pluginData), c.options, run)) << c.pluginData << "\n" << run.output;
    ExpectMovie(c.want, c.pluginData);
  }
}

// A stored key whose value has another type than its setting's would be passed over without a
// word: the scene is refused, naming the setting and its place, and nothing is written.
TEST_F(SettingDefaults, AStoredKeyOfTheWrongTypeRefusesTheScene) {
  struct Case {
    std::string pluginData;
    const char* message;
  };
  const Case cases[] = {
      {Stored(R"("1005": {"real": 12})"),
       "scene.json: pluginData.1008095.container.1005: frameRate must be an int, not a real"},
      {Stored(R"("1011": {"int": 0})"),
       "scene.json: pluginData.1008095.container.1011: outlines must be a bool, not an int"},
      {Stored(R"("1008": {"int": 7})"),
       "scene.json: pluginData.1008095.container.1008: outputPath must be a text, not an int"},
      {Stored(R"("1016": {"vector": [0, 0, 1]}, "1017": {"vector": [1, 1, 1]})"),
       "scene.json: pluginData.1008095.container.1017: lineBrightness must be a real, not a vector"},
      {R"({"1008095": {"container": {"1000": {"bool": true}}}})",
       "scene.json: pluginData.1008095.container.1000: the mark of a stored record (1) must be an int, not a bool"},
      {R"({"1008095": {"int": 1}})",
       "scene.json: pluginData.1008095: the exporter's settings must be a container, not an int"},
  };
  for (const Case& c : cases) {
    CommandResult run;
    EXPECT_FALSE(Export(Scene("", c.pluginData), "", run));
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_TRUE(Says(run, c.message));
    EXPECT_EQ(FileNamesIn(dir), std::set<std::string>{"scene.json"}) << c.message;
  }
}

// A host's document always has render settings: taking them from a scene that gives none, or
// only some, takes the host's defaults for the rest (the document's rate and range, 320 x 240).
TEST_F(SettingDefaults, TakingRenderSettingsASceneLeavesOutTakesTheHostsDefaults) {
  struct Case {
    const char* render;
    MovieFormat want;
  };
  const Case cases[] = {
      {"", {91, 30, 320, 240}},
      // The dialog takes the range in frames of the render rate (0 to 30), which the export
      // counts at the document's: one second.
      {R"("render": {"fps": 10})", {11, 10, 320, 240}},
      {R"("render": {"width": 64, "to": 30})", {31, 30, 64, 240}},
  };
  for (const Case& c : cases) {
    CommandResult run;
    ASSERT_TRUE(Export(Scene(c.render, ""), "--take-render-settings", run)) << c.render << "\n" << run.output;
    ExpectMovie(c.want, c.render);
  }

  // The README's minimal scene, a document of one frame.
  fs::copy_file(fs::path(RAVELIN_SOURCE_DIR) / "examples" / "minimal.json", dir / "minimal.json");
  const auto run = RunRavelin(dir, "", "minimal.json --take-render-settings --output movie --overwrite");
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectMovie({1, 30, 320, 240}, "minimal.json");
}

}  // namespace
