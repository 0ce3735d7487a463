// A surface that reaches from in front of the camera to behind it, through the real ravelin
// binary: the cartoon styles draw it where the filled style draws it, and nothing they draw lies
// off the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FirstFrameExport.h"
#include "tests/support/FrameShapes.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240;

// The camera at the origin looks along +z over a floor 50 below it; the floor runs far behind the
// camera, and the wall at the right runs from z = -300 (behind) to z = 1500. The wall is red and
// the floor green in every style's shading, which tells their pixels apart.
const char* const kScene = R"({
  "ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 0, "time": 0},
  "view": {"camera": "Camera"},
  "materials": [
    {"name": "Floor", "color": {"color": [0.2, 0.8, 0.3], "brightness": 1}},
    {"name": "Wall", "color": {"color": [0.9, 0.2, 0.1], "brightness": 1}}
  ],
  "objects": [
    {"type": "camera", "name": "Camera", "focus": 36, "aperture": 36, "position": [0, 0, 0], "rotation": [0, 0, 0]},
    {"type": "light", "name": "Lamp", "position": [-200, 300, 200], "color": [1, 1, 1], "brightness": 1},
    {"type": "polygon", "name": "Floor",
     "points": [[-3000, -50, -3000], [-3000, -50, 3000], [3000, -50, 3000], [3000, -50, -3000]],
     "polygons": [[0, 1, 2, 3]], "tags": [{"type": "texture", "material": "Floor"}]},
    {"type": "polygon", "name": "Wall",
     "points": [[100, -50, -300], [100, 150, -300], [100, 150, 1500], [100, -50, 1500]],
     "polygons": [[0, 3, 2, 1]], "tags": [{"type": "texture", "material": "Wall"}]}
  ]
})";

using screen::FrameShape;
using screen::Pt;

// Which pixel centres show the wall: the fill of the topmost filled shape over the centre is red.
std::vector<bool> WallPixels(const std::vector<FrameShape>& shapes) {
  std::vector<bool> wall(kWidth * kHeight, false);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Pt centre{x + 0.5, y + 0.5};
      const FrameShape* top = screen::TopFilledShape(shapes, centre);
      wall[y * kWidth + x] = top && top->fill.r > top->fill.g + 8 && top->fill.r > top->fill.b + 8;
    }
  return wall;
}

class BehindTheCamera : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = FreshTestDirectory("ravelin-behind");
    std::ofstream(dir / "scene.json") << kScene;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<FrameShape> Export(const std::string& style) {
    return screen::ExportFirstFrame(dir, style, kWidth, kHeight, "--outlines --creases");
  }

  fs::path dir;
};

TEST_P(BehindTheCamera, TheWallIsDrawnWhereTheFilledStyleDrawsItAndNothingLiesOffTheFrame) {
  const std::vector<bool> filled = WallPixels(Export("filled"));
  const std::vector<FrameShape> shapes = Export(GetParam());
  ASSERT_FALSE(shapes.empty());
  const std::vector<bool> cartoon = WallPixels(shapes);

  // Pixels within two of a change in the filled picture are left out: the raster's outlines
  // follow pixel staircases and are smoothed.
  auto awayFromEdges = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
        if (filled[ny * kWidth + nx] != filled[y * kWidth + x]) return false;
      }
    return true;
  };
  int wallPixels = 0, differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!awayFromEdges(x, y)) continue;
      const bool wall = filled[y * kWidth + x];
      wallPixels += wall;
      if (wall != cartoon[y * kWidth + x] && ++differ <= 5)
        ADD_FAILURE() << "pixel " << x << ", " << y << (wall ? " holds the wall in filled only"
                                                             : " holds the wall in " + std::string(GetParam()) + " only");
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(wallPixels, kWidth * kHeight / 6) << "the wall covers too little of the frame to show anything";

  // Regions, silhouettes and creases alike keep within two pixels of the frame.
  for (const FrameShape& s : shapes)
    for (const auto& [a, b] : s.edges)
      for (const Pt& p : {a, b}) {
        ASSERT_GE(p.x, -2.0) << (s.filled ? "region" : "line") << " at " << p.x << ", " << p.y;
        ASSERT_LE(p.x, kWidth + 2.0) << (s.filled ? "region" : "line") << " at " << p.x << ", " << p.y;
        ASSERT_GE(p.y, -2.0) << (s.filled ? "region" : "line") << " at " << p.x << ", " << p.y;
        ASSERT_LE(p.y, kHeight + 2.0) << (s.filled ? "region" : "line") << " at " << p.x << ", " << p.y;
      }
}

INSTANTIATE_TEST_SUITE_P(Styles, BehindTheCamera,
                         ::testing::Values("cartoon-quantized", "cartoon-snapped-normals", "cartoon-two-tone"),
                         [](const auto& info) { return screen::StyleTestName(info.param); });

}  // namespace
