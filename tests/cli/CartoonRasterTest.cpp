// What the cartoon styles draw against what the filled style draws, through the real ravelin
// binary: the filled style cuts the scene's surfaces exactly, so wherever the cartoon styles put
// one object in front of another or show the background, they must agree with it to within a
// pixel. The scenes are those where a depth raster goes wrong most easily: large surfaces that
// reach from near the camera far into the distance, surfaces that pass through each other, and
// meshes of thousands of slivers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FirstFrameExport.h"
#include "tests/support/FrameShapes.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;
using screen::FrameShape;
using screen::Pt;

constexpr int kWidth = 480, kHeight = 360;

std::string Scene(const std::string& camera, const std::string& objects) {
  return R"({"ravelinScene": 1, "document": {"fps": 30, "start": 0, "end": 0, "time": 0},
    "view": {"camera": "Camera"},
    "materials": [
      {"name": "Red", "color": {"color": [0.9, 0.2, 0.1]}, "luminance": {"color": [0.4, 0, 0]}},
      {"name": "Green", "color": {"color": [0.2, 0.8, 0.3]}, "luminance": {"color": [0, 0.4, 0]}},
      {"name": "Blue", "color": {"color": [0.1, 0.3, 0.9]}, "luminance": {"color": [0, 0, 0.4]}}],
    "objects": [{"type": "camera", "name": "Camera", )" + camera + R"(},
      {"type": "light", "name": "Lamp", "position": [-200, 600, -200]}, )" + objects + "]}";
}

std::string Textured(const std::string& material) {
  return R"("tags": [{"type": "texture", "material": ")" + material + R"("}])";
}

// A wall of one quad standing on the given floor, its foot from (x0, z0) to (x1, z1).
std::string FloorAndWall(const std::string& camera, const std::string& floor, int x0, int z0, int x1, int z1,
                         int height) {
  auto point = [](int x, int y, int z) {
    return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
  };
  return Scene(camera, floor + R"(, {"type": "polygon", "name": "Wall", "points": [)" + point(x0, 0, z0) + ", " +
                           point(x0, height, z0) + ", " + point(x1, height, z1) + ", " + point(x1, 0, z1) +
                           R"(], "polygons": [[0, 1, 2, 3]], )" + Textured("Red") + "}");
}

// The floor of 2000 x 2000 in 10 x 10 quads from z = 0 to 2000.
const std::string kSegmentedFloor = R"({"type": "plane", "name": "Floor", "position": [0, 0, 1000],
    "size": [2000, 2000], "segments": [10, 10], )" + Textured("Green") + "}";

// A disc of n triangles around its centre, facing up.
std::string Fan(double radius, int n) {
  std::string points = "[0, 0, 0]", polygons;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * pi * k / n;
    points += ", [" + std::to_string(radius * std::cos(a)) + ", 0, " + std::to_string(radius * std::sin(a)) + "]";
    polygons += std::string(k ? ", " : "") + "[0, " + std::to_string((k + 1) % n + 1) + ", " + std::to_string(k + 1) + "]";
  }
  return R"({"type": "polygon", "name": "Disc", "points": [)" + points + R"(], "polygons": [)" + polygons +
         "], " + Textured("Green") + "}";
}

// What a pixel centre shows: the hue of the topmost filled shape over it, or the background. Each
// material glows in its own hue, so that every shading rule keeps it in that hue, lit or not.
enum class Hue : char { Background, Red, Green, Blue, Other };

Hue HueOf(const swfread::Color& c) {
  if (c.r > c.g + 8 && c.r > c.b + 8) return Hue::Red;
  if (c.g > c.r + 8 && c.g > c.b + 8) return Hue::Green;
  if (c.b > c.r + 8 && c.b > c.g + 8) return Hue::Blue;
  return Hue::Other;
}

class CartoonRaster : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-cartoon-raster"); }
  void TearDown() override { fs::remove_all(dir); }

  // The hue at every pixel centre (x, y) of the style's first frame.
  std::vector<Hue> Hues(const std::string& scene, const std::string& style) {
    std::ofstream(dir / "scene.json") << scene;
    const std::vector<FrameShape> shapes =
        screen::ExportFirstFrame(dir, style, kWidth, kHeight, "--no-outlines --no-creases");
    std::vector<Hue> hues(kWidth * kHeight, Hue::Background);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (const FrameShape* top = screen::TopFilledShape(shapes, Pt{double(x), double(y)}))
          hues[y * kWidth + x] = HueOf(top->fill);
    return hues;
  }

  // Exports the scene in filled and in the style under test and counts the pixels where the
  // style shows what filled shows at none of the pixel itself and its four neighbours: every
  // edge between two objects, or an object and the background, lies within a pixel of filled's.
  void ExpectTheFilledPicture(const char* name, const std::string& scene) {
    const std::vector<Hue> filled = Hues(scene, "filled");
    const std::vector<Hue> cartoon = Hues(scene, GetParam());
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Hue h = cartoon[y * kWidth + x];
        if (!AnyWithin(filled, x, y, 1, [h](Hue f) { return f == h; }) && ++wrong <= 5)
          ADD_FAILURE() << name << ": pixel " << x << ", " << y << " shows hue " << int(h) << ", filled "
                        << int(filled[y * kWidth + x]);
      }
    EXPECT_EQ(wrong, 0) << name;
    ExpectEnoughShown(name, cartoon);
  }

  // Exports the scene in filled and in the style under test and counts the pixels inside the
  // objects, more than two pixels from filled's background, where the style shows the
  // background. The objects' outlines themselves are left to the test above: the filled style
  // smooths a rim of thousands of points.
  void ExpectNoBackgroundInside(const char* name, const std::string& scene) {
    const std::vector<Hue> filled = Hues(scene, "filled");
    const std::vector<Hue> cartoon = Hues(scene, GetParam());
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (cartoon[y * kWidth + x] != Hue::Background) continue;
        if (!AnyWithin(filled, x, y, 2, [](Hue f) { return f == Hue::Background; }) && ++wrong <= 5)
          ADD_FAILURE() << name << ": pixel " << x << ", " << y << " inside the object shows the background";
      }
    EXPECT_EQ(wrong, 0) << name;
    ExpectEnoughShown(name, cartoon);
  }

  // Whether the hue of any pixel within `reach` of (x, y) on the frame, along a row or a column,
  // passes the test.
  template <typename Test>
  static bool AnyWithin(const std::vector<Hue>& hues, int x, int y, int reach, Test&& test) {
    for (int d = -reach; d <= reach; ++d)
      for (const auto& [nx, ny] : {std::pair{x + d, y}, std::pair{x, y + d}})
        if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && test(hues[ny * kWidth + nx])) return true;
    return false;
  }

  static void ExpectEnoughShown(const char* name, const std::vector<Hue>& hues) {
    int shown = 0;
    for (Hue h : hues) shown += h != Hue::Background;
    EXPECT_GT(shown, kWidth * kHeight / 10) << name << ": the scene shows too little to tell anything";
  }

  fs::path dir;
};

TEST_P(CartoonRaster, AWallMeetsTheFloorWhereTheFilledStylePutsItsFoot) {
  // The camera 120 above the floor looks along it at a wall seen at a slant: the wall and the
  // floor both reach from near the camera far into the distance.
  const std::string oneQuad = R"({"type": "polygon", "name": "Floor", "points": [[-1000, 0, 100], [-1000, 0, 6000],
      [3000, 0, 6000], [1000, 0, 100]], "polygons": [[0, 1, 2, 3]], )" + Textured("Green") + "}";
  struct Case {
    const char* name;
    std::string scene;
  } cases[] = {
      {"a floor of quads that starts in front of the camera",
       FloorAndWall(R"("position": [0, 120, -50], "rotation": [35, 0, 0])", kSegmentedFloor, -1000, 350, 1000, 350, 300)},
      {"a floor of quads that reaches behind the camera",
       FloorAndWall(R"("position": [0, 120, 100], "rotation": [35, 0, 0])", kSegmentedFloor, -1000, 500, 1000, 500, 300)},
      {"a floor of one quad in front of the camera",
       FloorAndWall(R"("position": [0, 120, 0], "rotation": [0, 0, 0])", oneQuad, -200, 150, 2400, 4700, 150)},
  };
  for (const Case& c : cases) ExpectTheFilledPicture(c.name, c.scene);
}

TEST_P(CartoonRaster, TwoBoxesThatPassThroughEachOtherMeetOnTheirCrossingLine) {
  ExpectTheFilledPicture(
      "crossing boxes",
      Scene(R"("position": [0, 100, -100], "rotation": [0, -10, 0])",
            R"({"type": "cube", "name": "A", "position": [0, 60, 150], "size": [200, 200, 200], "rotation": [30, 0, 0], )" +
                Textured("Red") +
                R"(}, {"type": "cube", "name": "B", "position": [60, 60, 180], "size": [300, 60, 300], "rotation": [-20, 15, 10], )" +
                Textured("Blue") + "}"));
}

TEST_P(CartoonRaster, DenseMeshesShowNoBackgroundInside) {
  struct Case {
    const char* name;
    std::string scene;
  } cases[] = {
      {"a fan of 20 000 triangles with a box on it",
       Scene(R"("position": [0, 250, -350], "rotation": [0, -35, 0])",
             Fan(220, 20000) + R"(, {"type": "cube", "name": "Box", "position": [0, 40, 0], "size": [80, 80, 80], )" +
                 Textured("Red") + "}")},
      {"a capped cylinder of 2048 segments",
       Scene(R"("position": [0, 250, -350], "rotation": [0, -35, 0])",
             R"({"type": "cylinder", "name": "Drum", "radius": 180, "height": 60, "segments": [2048, 1], "caps": true, )" +
                 Textured("Blue") + "}")},
  };
  for (const Case& c : cases) ExpectNoBackgroundInside(c.name, c.scene);
}

INSTANTIATE_TEST_SUITE_P(Styles, CartoonRaster,
                         ::testing::Values("cartoon-quantized", "cartoon-snapped-normals", "cartoon-two-tone"),
                         [](const auto& info) { return screen::StyleTestName(info.param); });

}  // namespace
