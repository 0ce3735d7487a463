// The outline of a closed object drawn small, read back from the movie the real binary writes: a
// sphere of 512 segments, whose outline near its poles is made of many pieces far shorter than a
// pixel, is drawn as closed and as thin as one of 24 segments, at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/FrameShapes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

using screen::FrameStrokes;
using screen::Pt;
using screen::Stroke;

constexpr int kWidth = 400, kHeight = 300;

struct Ball {
  const char* name;
  int segments;
  double radius, x, y;  // world units; the camera looks along +z from 400 in front of them
};

// Dense and coarse spheres side by side, 7.6, 19 and 54 pixels across.
const Ball kBalls[] = {
    {"dense 7.6 px", 512, 3.8, -120, 50}, {"dense 19 px", 512, 9.5, -60, 50}, {"dense 54 px", 512, 27, 40, 50},
    {"coarse 7.6 px", 24, 3.8, -120, -50},  {"coarse 19 px", 24, 9.5, -60, -50}, {"coarse 54 px", 24, 27, 40, -50},
};

std::string BallsScene() {
  std::string objects;
  for (const Ball& b : kBalls) {
    if (!objects.empty()) objects += ",";
    objects += R"({"type": "sphere", "name": ")" + std::string(b.name) + R"(", "segments": )" +
               std::to_string(b.segments) + R"(, "radius": )" + std::to_string(b.radius) + R"(, "position": [)" +
               std::to_string(b.x) + "," + std::to_string(b.y) + R"(, 0], "tags": [{"type": "texture", "material": "Grey"}]})";
  }
  return R"({"ravelinScene": 1, "view": {"editor": {"position": [0, 0, -400]}},
    "materials": [{"name": "Grey", "color": {"color": [0.7, 0.7, 0.7]}}], "objects": [)" +
         objects + "]}";
}

// Focus equal to aperture at 400 pixels wide: 400 pixels per unit at depth 1; the balls lie at
// depth 400.
constexpr double kPixelsPerUnit = 400.0 / 400.0;

// The ball's centre and radius on the screen.
Pt Centre(const Ball& b) { return {kWidth / 2 + kPixelsPerUnit * b.x, kHeight / 2 - kPixelsPerUnit * b.y}; }
double ScreenRadius(const Ball& b) { return kPixelsPerUnit * b.radius; }

// What the line edges around one ball draw of its outline: the longest stretch of the outline,
// in pixels of arc, that no edge covers, and how many lines (contours) draw it.
struct OutlineDrawing {
  double gap = 0;
  int lines = 0;
};

OutlineDrawing Outline(const std::vector<Stroke>& strokes, const Ball& b) {
  const Pt c = Centre(b);
  const double r = ScreenRadius(b);
  constexpr int kSteps = 7200;  // 0.05 degrees each
  std::vector<int> cover(kSteps, 0);
  std::set<int> runs;
  for (const Stroke& s : strokes) {
    const double ra = std::hypot(s.a.x - c.x, s.a.y - c.y), rb = std::hypot(s.b.x - c.x, s.b.y - c.y);
    if (std::fabs(ra - r) > 1.5 || std::fabs(rb - r) > 1.5) continue;
    runs.insert(s.run);
    double from = std::atan2(s.a.y - c.y, s.a.x - c.x), to = std::atan2(s.b.y - c.y, s.b.x - c.x);
    double span = to - from;
    if (span > M_PI) span -= 2 * M_PI;
    if (span < -M_PI) span += 2 * M_PI;
    if (span < 0) {
      from = to;
      span = -span;
    }
    const int first = static_cast<int>(std::floor((from + M_PI) / (2 * M_PI) * kSteps));
    const int count = static_cast<int>(std::ceil(span / (2 * M_PI) * kSteps));
    for (int k = 0; k <= count; ++k) ++cover[((first + k) % kSteps + kSteps) % kSteps];
  }
  int longest = 0, current = 0;  // uncovered steps in a row, round the circle
  for (int k = 0; k < 2 * kSteps; ++k) {
    current = cover[k % kSteps] == 0 ? current + 1 : 0;
    longest = std::max(longest, std::min(current, kSteps));
  }
  return {longest * 2 * M_PI * r / kSteps, static_cast<int>(runs.size())};
}

class DenseOutline : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-dense"); }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<Stroke> Export(const std::string& style) {
    const fs::path scene = dir / "scene.json";
    std::ofstream(scene) << BallsScene();
    const fs::path out = dir / "movie.swf";
    const CommandResult run = RunRavelin(
        dir, "", "scene.json --style " + style + " --first-frame 0 --last-frame 0 --width " + std::to_string(kWidth) +
        " --height " + std::to_string(kHeight) +
        " --line-width 1 --line-colour 0,0,0 --outlines --no-creases --no-html --output '" + out.string() +
        "' --overwrite");
    EXPECT_EQ(run.status, 0) << run.output;
    const swfread::Movie movie = screen::ReadMovie(out.string());
    const auto frames = movie.Frames();
    return frames.empty() ? std::vector<Stroke>{} : FrameStrokes(frames[0]);
  }

  fs::path dir;
};

// Closed: no stretch of the outline as long as the line's width (1 pixel) goes undrawn, so the
// round ends of the lines meet; before, the poles of the dense ball lost up to 5 pixels. Without
// specks: a handful of lines draw it, not dozens of short ones over each other, whose edges
// darken where they overlap.
TEST_P(DenseOutline, TheOutlineOfADenseBallDrawnSmallIsClosedAndWithoutSpecks) {
  const std::vector<Stroke> strokes = Export(GetParam());
  ASSERT_FALSE(strokes.empty());
  for (const Ball& b : kBalls) {
    const OutlineDrawing d = Outline(strokes, b);
    EXPECT_LT(d.gap, 1.0) << b.name;
    EXPECT_LE(d.lines, 20) << b.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, DenseOutline, ::testing::Values("lines-by-colour", "filled"),
                         [](const auto& info) { return screen::StyleTestName(info.param); });

}  // namespace
