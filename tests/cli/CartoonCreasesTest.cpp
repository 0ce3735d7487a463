// Silhouette and crease lines of the cartoon styles, read back from the movie the real binary
// writes: a line on visible surfaces is drawn along its whole length whether its edge folds
// towards the camera (a ridge) or away from it (a valley, the corner of a room seen from
// inside), and a line behind another surface stays hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/FirstFrameExport.h"
#include "tests/support/FrameShapes.h"
#include "tests/support/ScreenGeometry.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;
using screen::Pt;

constexpr int kWidth = 480, kHeight = 360;
// The lens of every camera here: focus and aperture 36, so the scale is the movie width.
constexpr double kScale = kWidth;

// A camera at `position`, turned by `heading` degrees about y, as the scene puts it.
struct Camera {
  double x, y, z, heading;

  std::string Json() const {
    return R"({"type": "camera", "name": "Camera", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + ", " + std::to_string(z) + R"(], "rotation": [)" + std::to_string(heading) +
           ", 0, 0]}";
  }
  // Where the world point lands on the screen (pixel centres at whole numbers).
  Pt Project(double px, double py, double pz) const {
    const double h = heading * std::acos(-1.0) / 180.0;
    const double dx = px - x, dy = py - y, dz = pz - z;
    const double cx = std::cos(h) * dx - std::sin(h) * dz, cz = std::sin(h) * dx + std::cos(h) * dz;
    return {kWidth / 2.0 + kScale * cx / cz, kHeight - (kHeight / 2.0 + kScale * dy / cz)};
  }
};

std::string SceneText(const Camera& camera, const std::string& objects) {
  return R"({
  "ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 0, "time": 0},
  "view": {"camera": "Camera"},
  "materials": [{"name": "Paper", "color": {"color": [0.9, 0.85, 0.7], "brightness": 1}},
                {"name": "Card", "color": {"color": [0.3, 0.5, 0.9], "brightness": 1}}],
  "objects": [)" + camera.Json() + R"(,
    {"type": "light", "name": "Lamp", "position": [-100, 300, -500], "color": [1, 1, 1], "brightness": 1},
    )" + objects + "]}";
}

// A room 400 x 200 x 400 around the origin as one object whose faces all point inwards (a
// cube mirrored in z), `segments` to each side.
std::string Room(int segments) {
  const std::string n = std::to_string(segments);
  return R"({"type": "cube", "name": "Room", "size": [400, 200, 400], "segments": [)" + n + ", " + n +
         ", " + n + R"(], "scale": [1, 1, -1], "tags": [{"type": "texture", "material": "Paper"}]})";
}

// A sheet from x = -150 to 150 and y = -50 to 50 folded along two vertical lines: towards the
// camera (which looks along +z from z = -400) at x = -50, where it stands at z = -60, and away
// from it at x = 50, back at z = 0. `rows` quads high. With `card`, the same object also holds
// a panel square to the view at z = -100 over x = 0 to 100 and y = -50 to 0, which hides the
// lower half of the valley fold.
std::string FoldedSheet(int rows, bool card) {
  std::string points, polygons;
  const double xs[] = {-150, -50, 50, 150}, zs[] = {0, -60, 0, -60};
  for (int r = 0; r <= rows; ++r)
    for (int k = 0; k < 4; ++k) {
      if (!points.empty()) points += ", ";
      points += "[" + std::to_string(xs[k]) + ", " + std::to_string(-50.0 + 100.0 * r / rows) + ", " +
                std::to_string(zs[k]) + "]";
    }
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < 3; ++k) {
      const int a = 4 * r + k;
      if (!polygons.empty()) polygons += ", ";
      // Clockwise as the camera sees it: up the left side, across, down the right side.
      polygons += "[" + std::to_string(a) + ", " + std::to_string(a + 4) + ", " + std::to_string(a + 5) +
                  ", " + std::to_string(a + 1) + "]";
    }
  if (card) {
    const int a = 4 * (rows + 1);
    points += ", [0, -50, -100], [0, 0, -100], [100, 0, -100], [100, -50, -100]";
    polygons += ", [" + std::to_string(a) + ", " + std::to_string(a + 1) + ", " + std::to_string(a + 2) +
                ", " + std::to_string(a + 3) + "]";
  }
  return R"({"type": "polygon", "name": "Sheet", "points": [)" + points + R"(], "polygons": [)" + polygons +
         R"(], "tags": [{"type": "texture", "material": "Paper"}]})";
}

// The same panel as an object of its own.
const char* const kCard =
    R"({"type": "polygon", "name": "Card", "points": [[0, -50, -100], [0, 0, -100], [100, 0, -100], [100, -50, -100]],
        "polygons": [[0, 1, 2, 3]], "tags": [{"type": "texture", "material": "Card"}]})";

class CartoonCreases : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-creases"); }
  void TearDown() override { fs::remove_all(dir); }

  // The line edges (of shapes without a fill) of the scene's only frame in the style.
  std::vector<std::pair<Pt, Pt>> Lines(const std::string& scene, const std::string& style) {
    std::ofstream(dir / "scene.json") << scene;
    std::vector<std::pair<Pt, Pt>> lines;
    for (const screen::FrameShape& s :
         screen::ExportFirstFrame(dir, style, kWidth, kHeight, "--outlines --creases --crease-angle 30"))
      if (s.lined && !s.filled) lines.insert(lines.end(), s.edges.begin(), s.edges.end());
    return lines;
  }

  fs::path dir;
};

// The rows from `top` to `bottom` (whole pixel rows) at which a line passes within a pixel of
// the straight line from `top` to `bottom`.
std::vector<int> RowsDrawn(const std::vector<std::pair<Pt, Pt>>& lines, const Pt& top, const Pt& bottom) {
  std::vector<int> rows;
  for (int y = static_cast<int>(std::ceil(top.y)); y <= bottom.y; ++y) {
    const Pt on{top.x + (bottom.x - top.x) * (y - top.y) / (bottom.y - top.y), static_cast<double>(y)};
    for (const auto& [a, b] : lines)
      if (screen::DistanceToSegment(on, a, b) <= 1.0) {
        rows.push_back(y);
        break;
      }
  }
  return rows;
}

// Two pixels in from both ends, where the line meets the lines of the faces around it.
std::vector<int> Inner(double top, double bottom) {
  std::vector<int> rows;
  for (int y = static_cast<int>(std::ceil(top + 2)); y <= bottom - 2; ++y) rows.push_back(y);
  return rows;
}

std::vector<int> Within(const std::vector<int>& rows, double top, double bottom) {
  std::vector<int> kept;
  for (int y : rows)
    if (y >= top && y <= bottom) kept.push_back(y);
  return kept;
}

// The rows drawn against those expected, counted for the message.
::testing::AssertionResult SameRows(const std::vector<int>& drawn, const std::vector<int>& expected) {
  if (drawn == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << drawn.size() << " rows drawn where " << expected.size() << " should be:";
  for (std::size_t i = 0; i < drawn.size() && i < 12; ++i) failure << " " << drawn[i];
  return failure << (drawn.size() > 12 ? " ..." : "");
}

TEST_P(CartoonCreases, TheCornerOfARoomSeenFromInsideIsDrawnAlongItsWholeHeight) {
  const Camera camera{-150, 0, -150, 45};
  const Pt top = camera.Project(200, 100, 200), bottom = camera.Project(200, -100, 200);
  ASSERT_GT(bottom.y - top.y, 150) << "the corner stands high in the frame";
  for (const int segments : {1, 4}) {
    const auto lines = Lines(SceneText(camera, Room(segments)), GetParam());
    EXPECT_TRUE(SameRows(Within(RowsDrawn(lines, top, bottom), top.y + 2, bottom.y - 2), Inner(top.y, bottom.y)))
        << segments << " segments";
  }
}

TEST_P(CartoonCreases, AValleyFoldIsDrawnOnAllItsRowsLikeARidge) {
  const Camera camera{0, 0, -400, 0};
  const auto lines = Lines(SceneText(camera, FoldedSheet(4, false)), GetParam());
  struct Fold {
    const char* name;
    double x, z;
  } folds[] = {{"the ridge", -50, -60}, {"the valley", 50, 0}};
  for (const Fold& f : folds) {
    const Pt top = camera.Project(f.x, 50, f.z), bottom = camera.Project(f.x, -50, f.z);
    EXPECT_TRUE(SameRows(Within(RowsDrawn(lines, top, bottom), top.y + 2, bottom.y - 2), Inner(top.y, bottom.y))) << f.name;
  }
}

TEST_P(CartoonCreases, AFoldBehindAnotherSurfaceStaysHidden) {
  const Camera camera{0, 0, -400, 0};
  const Pt top = camera.Project(50, 50, 0), bottom = camera.Project(50, -50, 0);
  // The panel's top edge crosses the valley at y = 0 on the screen's middle row; it covers what lies
  // below.
  const Pt cardTop = camera.Project(50, 0, -100);
  struct Case {
    const char* name;
    std::string objects;
  } cases[] = {
      {"a panel of another object", FoldedSheet(4, false) + ", " + kCard},
      {"a panel of the sheet's own object", FoldedSheet(4, true)},
  };
  for (const Case& c : cases) {
    const auto rows = RowsDrawn(Lines(SceneText(camera, c.objects), GetParam()), top, bottom);
    EXPECT_TRUE(SameRows(Within(rows, top.y + 2, cardTop.y - 2), Inner(top.y, cardTop.y))) << c.name << ": above the panel";
    EXPECT_TRUE(SameRows(Within(rows, cardTop.y + 3, bottom.y), {})) << c.name << ": behind the panel";
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, CartoonCreases,
                         ::testing::Values("cartoon-quantized", "cartoon-snapped-normals", "cartoon-two-tone"),
                         [](const auto& info) { return screen::StyleTestName(info.param); });

}  // namespace
