// An export whose every frame draws nothing, through the real binary: the movie of the background
// is written as asked (status 0), and the console says that it shows nothing and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// The fixed start of the console's line; each case's reason is appended to it, and when something
// is drawn no part of the output may contain it.
const std::string kSaid = "Ravelin: no frame of the movie draws anything, so it shows only the background: ";

// Five movie frames of a camera at the origin looking along +z, with these objects.
std::string Scene(const std::string& objects) {
  // With no objects only the camera is listed, so no stray comma enters the JSON.
  return R"({"ravelinScene": 1, "document": {"fps": 30, "start": 0, "end": 10}, "view": {"camera": "Camera"},
    "objects": [{"type": "camera", "name": "Camera"})" + (objects.empty() ? "" : ", " + objects) + "]}";
}

// Each test gets a fresh directory of its own, and it is removed afterwards.
class NothingDrawn : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-nothing"); }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(NothingDrawn, TheConsoleSaysWhyTheMovieShowsOnlyTheBackground) {
  // The camera at the origin lies inside this cube, so every face it sees points away from it.
  const std::string inside = R"({"type": "cube", "name": "Room", "size": [400, 400, 400]})";
  const std::string turnedAway =
      "every polygon in the camera's view faces away from it (as the faces of a closed object do from a camera "
      "inside it); ";
  // One export: its objects and style options, and the reason the console must give.
  struct Case {
    const char* name;
    std::string objects;
    const char* options;
    std::string why;  // empty: something is drawn, and nothing is said
  };
  // The rows cover the three causes (faces turned away, nothing in view, no visible polygon
  // object), and two controls where something is drawn: the flipped face mode inside the cube, and
  // a cube in front of the camera.
  const Case cases[] = {
      {"inside a cube, polygon style", inside, "--style hidden-lines",
       turnedAway + "the face mode that keeps such faces, flipped, draws them"},
      {"inside a cube, wire frame", inside, "--style wire-frame",
       turnedAway + "the face mode that keeps such faces, flipped, draws them"},
      {"inside a cube, cartoon", inside, "--style cartoon-two-tone",
       turnedAway + "the cartoon styles never draw such faces"},
      {"inside a cube, faces kept", inside, "--style filled --faces flipped", ""},
      {"a cube behind the camera", R"({"type": "cube", "name": "Box", "position": [0, 0, -400]})",
       "--style filled", "no polygon lies in the camera's view"},
      {"a cube beside the view", R"({"type": "cube", "name": "Box", "position": [2000, 0, 400]})",
       "--style cartoon-quantized", "no polygon lies in the camera's view"},
      {"no polygon object", "", "--style filled", "the scene has no visible polygon object"},
      {"a hidden cube", R"({"type": "cube", "name": "Box", "position": [0, 0, 400], "visible": "off"})",
       "--style wire-frame", "the scene has no visible polygon object"},
      {"a cube in view", R"({"type": "cube", "name": "Box", "position": [0, 0, 400]})", "--style filled", ""},
  };
  for (const Case& c : cases) {
    // Every case reuses the same directory, so --overwrite lets each run replace the movie the
    // last one left.
    WriteFileBytes(dir / "scene.json", Scene(c.objects));
    const CommandResult run = RunRavelin(dir, "", std::string("scene.json --output movie --overwrite ") + c.options);
    // Drawing nothing is no error: the background-only movie is still written and the run
    // succeeds.
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
    EXPECT_TRUE(fs::exists(dir / "movie.swf")) << c.name;
    if (!c.why.empty()) {
      // The trailing newline makes the reason match up to the end of the line.
      EXPECT_TRUE(Says(run, kSaid + c.why + "\n")) << c.name;
    } else {
      EXPECT_EQ(run.output.find(kSaid), std::string::npos) << c.name << "\n" << run.output;
    }
  }
}

}  // namespace
