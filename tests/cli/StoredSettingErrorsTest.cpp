// A setting stored in the scene that the export refuses, through the real binary: the message
// names the scene file and the setting's place in it, as the scene's own errors do, and an option
// that replaces the value lets the export go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

std::string SceneStoring(const std::string& keys, const std::string& render = "{}") {
  return R"({"ravelinScene": 1, "render": )" + render + R"(,
  "view": {"editor": {"position": [0, 0, -10]}},
  "objects": [{"type": "cube", "name": "Box"}],
  "pluginData": {"1008095": {"container": {"1000": {"int": 1}, )" + keys + "}}}}";
}

class StoredSettingErrors : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-stored"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(StoredSettingErrors, NameTheSceneFileAndThePlaceOfTheSetting) {
  struct Case {
    const char* keys;
    const char* options;
    const char* message;  // empty: the export goes on
  };
  const Case cases[] = {
      {R"("1007": {"int": 0})", "",
       "ravelin: scenes/box.json: pluginData.1008095.container.1007: the setting height must be a whole number from 1 "
       "to 3276 (got 0); nothing is exported"},
      {R"("1005": {"int": 300})", "--width 100",
       "ravelin: scenes/box.json: pluginData.1008095.container.1005: the setting frameRate must be a whole number from "
       "1 to 255 (got 300); nothing is exported"},
      {R"("1003": {"int": 10038})", "",
       "ravelin: scenes/box.json: pluginData.1008095.container.1003: the setting renderStyle must be one of 10037, "
       "10039, 10041, 10043, 10044, 10045, 10046 (got 10038); nothing is exported"},
      {R"("1007": {"int": 0})", "--height 100", ""},
      {R"("1003": {"int": 10038})", "--style filled", ""},
  };
  fs::create_directories(dir / "scenes");
  for (const Case& c : cases) {
    fs::remove(dir / "movie.swf");
    WriteFileBytes(dir / "scenes" / "box.json", SceneStoring(c.keys));
    const auto run = RunRavelin(dir, "", std::string("scenes/box.json --output movie ") + c.options);
    if (*c.message) {
      EXPECT_EQ(run.status, 1) << c.keys << "\n" << run.output;
      EXPECT_TRUE(Says(run, c.message));
      EXPECT_EQ(FileNamesIn(dir), std::set<std::string>{"scenes"}) << c.keys;
    } else {
      EXPECT_EQ(run.status, 0) << c.keys << "\n" << run.output;
      EXPECT_TRUE(fs::exists(dir / "movie.swf")) << c.keys;
    }
  }
}

// Taken from the render settings, the size and the frame rate are named at their place there;
// the stored ones they replace are not looked at.
TEST_F(StoredSettingErrors, TakenRenderSettingsAreNamedAtTheirPlace) {
  struct Case {
    const char* render;
    const char* options;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {R"({"fps": 300})", "--take-render-settings", 1,
       "ravelin: box.json: render.fps: the setting frameRate must be a whole number from 1 to 255 (got 300); nothing "
       "is exported"},
      {R"({"width": 5000})", "--take-render-settings", 1,
       "ravelin: box.json: render.width: the setting width must be a whole number from 1 to 3276 (got 5000); nothing "
       "is exported"},
      {R"({"width": 5000})", "--take-render-settings --width 400", 0, "ravelin: wrote "},
      {R"({"width": 400})", "", 1, "ravelin: box.json: pluginData.1008095.container.1006: the setting width must be"},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "movie.swf");
    WriteFileBytes(dir / "box.json", SceneStoring(R"("1006": {"int": 5000})", c.render));
    const auto run = RunRavelin(dir, "", std::string("box.json --output movie ") + c.options);
    EXPECT_EQ(run.status, c.status) << c.render << " " << c.options << "\n" << run.output;
    EXPECT_TRUE(Says(run, c.message));
    EXPECT_EQ(fs::exists(dir / "movie.swf"), c.status == 0) << c.render << " " << c.options;
  }
}

}  // namespace
