// A lamp inside a room, through the real ravelin binary: the walls that face it are lit in the
// one-light cartoon styles whether the room is one object or six, as in the quantized style,
// which lights every sample from where it lies.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FirstFrameExport.h"
#include "tests/support/FrameShapes.h"
#include "tests/support/ScreenGeometry.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;
using screen::Pt;

constexpr int kWidth = 320, kHeight = 240;

// The camera stands in the room at (-150, 0, -150), turned 45 degrees to look at its corner
// (200, y, 200); the lamp hangs at (0, 50, 0).
std::string SceneText(const std::string& room) {
  return R"({
  "ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 0, "time": 0},
  "view": {"camera": "Camera"},
  "materials": [{"name": "Plaster", "color": {"color": [0.8, 0.8, 0.7], "brightness": 1}}],
  "objects": [
    {"type": "camera", "name": "Camera", "position": [-150, 0, -150], "rotation": [45, 0, 0]},
    {"type": "light", "name": "Lamp", "position": [0, 50, 0], "color": [1, 1, 1], "brightness": 1},
    )" + room + "]}";
}

// The room 400 x 200 x 400 around the origin as one object whose faces point inwards: a cube
// mirrored in z.
const char* const kOneObject =
    R"({"type": "cube", "name": "Room", "size": [400, 200, 400], "scale": [1, 1, -1],
        "tags": [{"type": "texture", "material": "Plaster"}]})";

// The same room as six planes, each facing inwards.
std::string SixObjects() {
  struct Side {
    const char* name;
    const char* position;
    const char* rotation;
    const char* size;
  } sides[] = {
      {"Floor", "[0, -100, 0]", "[0, 0, 0]", "[400, 400]"},
      {"Ceiling", "[0, 100, 0]", "[0, 180, 0]", "[400, 400]"},
      {"Front", "[0, 0, 200]", "[0, 90, 0]", "[400, 200]"},
      {"Back", "[0, 0, -200]", "[0, -90, 0]", "[400, 200]"},
      {"Right", "[200, 0, 0]", "[90, 90, 0]", "[400, 200]"},
      {"Left", "[-200, 0, 0]", "[-90, 90, 0]", "[400, 200]"},
  };
  std::string objects;
  for (const Side& s : sides) {
    if (!objects.empty()) objects += ",\n    ";
    objects += std::string(R"({"type": "plane", "name": ")") + s.name + R"(", "position": )" + s.position +
               R"(, "rotation": )" + s.rotation + R"(, "size": )" + s.size +
               R"(, "tags": [{"type": "texture", "material": "Plaster"}]})";
  }
  return objects;
}

class LampInARoom : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-lamp"); }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<screen::FrameShape> Export(const std::string& scene, const std::string& style) {
    std::ofstream(dir / "scene.json") << scene;
    return screen::ExportFirstFrame(dir, style, kWidth, kHeight, "");
  }

  fs::path dir;
};

// The screen point of a world point for the camera of the scene.
Pt Project(double x, double y, double z) {
  const double h = std::acos(-1.0) / 4, dx = x + 150, dz = z + 150;
  const double cx = std::cos(h) * dx - std::sin(h) * dz, cz = std::sin(h) * dx + std::cos(h) * dz;
  return {kWidth / 2.0 + kWidth * cx / cz, kHeight - (kHeight / 2.0 + kWidth * y / cz)};
}

TEST_P(LampInARoom, TheWallsFacingTheLampAreLitAsWhenTheRoomIsBuiltOfSeparateObjects) {
  const auto one = Export(SceneText(kOneObject), GetParam());
  const auto six = Export(SceneText(SixObjects()), GetParam());
  // Points spread over the two walls in view, the lower and upper parts included.
  std::vector<Pt> points;
  for (const double along : {20.0, 100.0, 180.0})
    for (const double height : {-80.0, 0.0, 80.0}) {
      points.push_back(Project(200, height, along));
      points.push_back(Project(along, height, 200));
    }
  for (const Pt& p : points) {
    ASSERT_TRUE(p.x > 2 && p.x < kWidth - 2 && p.y > 2 && p.y < kHeight - 2) << p.x << ", " << p.y;
    swfread::Color fromOne, fromSix;
    ASSERT_TRUE(screen::FillAt(one, p, fromOne)) << p.x << ", " << p.y;
    ASSERT_TRUE(screen::FillAt(six, p, fromSix)) << p.x << ", " << p.y;
    EXPECT_TRUE(fromOne == fromSix) << "at " << p.x << ", " << p.y << ": (" << int(fromOne.r) << ", "
                                    << int(fromOne.g) << ", " << int(fromOne.b) << ") in one object, ("
                                    << int(fromSix.r) << ", " << int(fromSix.g) << ", " << int(fromSix.b)
                                    << ") in six";
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, LampInARoom,
                         ::testing::Values("cartoon-quantized", "cartoon-snapped-normals", "cartoon-two-tone"),
                         [](const auto& info) { return screen::StyleTestName(info.param); });

}  // namespace
