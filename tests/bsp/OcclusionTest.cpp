// Hidden surfaces through the renderer driver: a quad behind another is cut exactly along the
// near one's outline, and two quads that pass through each other each show on their near side of
// the line where they cross. Expected figures come from the scene geometry and the projection:
// the editor camera sits at z = -10 looking along +z with focus = aperture, so at 400 x 300 a
// point (x, y, z) lands on pixel (200 + 400 x / (z + 10), 150 - 400 y / (z + 10)), y down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bsp/BSPRenderer.h"
#include "movie/HFMultiPolygon.h"
#include "plugin/ExportSettings.h"
#include "tests/bsp/RendererFixture.h"
#include "tests/support/TestScene.h"

namespace {

constexpr double kTwips = 20.0;
constexpr double kMovieArea = 400.0 * 300.0;

struct Pixel {
  double x, y;
};

// The contours of a shape in pixels.
std::vector<std::vector<Pixel>> Contours(const HFMultiPolygon& shape) {
  std::vector<std::vector<Pixel>> out;
  for (std::size_t c = 0; c < shape.ContourCount(); ++c) {
    const HFContour* contour = shape.ContourAt(c);
    if (contour->records.Count() == 0) continue;
    std::vector<Pixel> points;
    double x = contour->records[0].dx, y = contour->records[0].dy;
    points.push_back({x / kTwips, y / kTwips});
    for (std::size_t r = 1; r < contour->records.Count(); ++r) {
      x += contour->records[r].dx;
      y += contour->records[r].dy;
      points.push_back({x / kTwips, y / kTwips});
    }
    out.push_back(points);
  }
  return out;
}

// The area a shape fills under the even-odd rule, for contours that do not cross: holes run
// inside outlines, so the absolute areas of the contours alternate in sign by nesting depth. The
// shapes here have no holes, so the sum of absolute contour areas is the filled area.
double FilledArea(const HFMultiPolygon& shape) {
  double total = 0.0;
  for (const std::vector<Pixel>& c : Contours(shape)) {
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) twice += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    twice += c.back().x * c.front().y - c.front().x * c.back().y;
    total += std::fabs(twice) / 2.0;
  }
  return total;
}

struct Segment {
  Pixel a, b;
  double Length() const { return std::hypot(b.x - a.x, b.y - a.y); }
};

// Whether p lies on the segment s, within tol pixels.
bool OnSegment(const Pixel& p, const Segment& s, double tol) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(s.a.x + t * dx - p.x, s.a.y + t * dy - p.y) <= tol;
}

class OcclusionTest : public RendererFixture {
 protected:
  std::vector<const HFMultiPolygon*> FilledShapes() const {
    std::vector<const HFMultiPolygon*> out;
    for (std::int32_t i = 0; i < shapes.count; ++i) {
      const auto* shape = dynamic_cast<const HFMultiPolygon*>(shapes.data[i]);
      if (shape && shape->fillType == FillType::Solid && shape->ContourCount() > 0) out.push_back(shape);
    }
    return out;
  }

  // Every straight piece of every contour of every shape.
  std::vector<Segment> DrawnSegments() const {
    std::vector<Segment> out;
    for (std::int32_t i = 0; i < shapes.count; ++i) {
      const auto* shape = dynamic_cast<const HFMultiPolygon*>(shapes.data[i]);
      if (!shape) continue;
      for (const std::vector<Pixel>& c : Contours(*shape))
        for (std::size_t k = 0; k + 1 < c.size(); ++k) out.push_back({c[k], c[k + 1]});
    }
    return out;
  }
};

// Near: the square x, y in [-1, 1] at z = 0, on pixels [160, 240] x [110, 190].
// Far: the square x, y in [0, 4] at z = 10, on pixels [200, 280] x [70, 150]. The near square
// hides the far one's corner [200, 240] x [110, 150].
const char* kNearAndFar = R"(
  {"type": "polygon", "name": "Near", "points": [[-1,-1,0],[-1,1,0],[1,1,0],[1,-1,0]],
   "polygons": [[0,1,2,3]]},
  {"type": "polygon", "name": "Far", "points": [[0,0,10],[0,4,10],[4,4,10],[4,0,10]],
   "polygons": [[0,1,2,3]]})";

TEST_F(OcclusionTest, HiddenLinesOfTheFarQuadStopAtTheNearOutline) {
  Render(kNearAndFar, kStyleHiddenLines);
  const std::vector<Segment> expected = {
      // the near square, whole
      {{160, 110}, {240, 110}}, {{240, 110}, {240, 190}}, {{240, 190}, {160, 190}}, {{160, 190}, {160, 110}},
      // the far square without the hidden corner
      {{200, 70}, {280, 70}}, {{280, 70}, {280, 150}}, {{280, 150}, {240, 150}}, {{200, 70}, {200, 110}}};
  double expectedLength = 0.0;
  for (const Segment& s : expected) expectedLength += s.Length();

  const std::vector<Segment> drawn = DrawnSegments();
  ASSERT_FALSE(drawn.empty());
  double drawnLength = 0.0;
  for (const Segment& d : drawn) {
    drawnLength += d.Length();
    const bool onExpected = std::any_of(expected.begin(), expected.end(), [&](const Segment& s) {
      return OnSegment(d.a, s, 0.05) && OnSegment(d.b, s, 0.05);
    });
    EXPECT_TRUE(onExpected) << "drawn (" << d.a.x << "," << d.a.y << ")-(" << d.b.x << "," << d.b.y
                            << ") lies on no visible edge";
  }
  // Pieces only on visible edges, and as long as they together: each visible edge drawn once,
  // whole, and nothing of the hidden corner.
  EXPECT_NEAR(drawnLength, expectedLength, 0.1);
}

TEST_F(OcclusionTest, FilledFarQuadIsOneShapeOfItsUnhiddenArea) {
  Render(kNearAndFar, kStyleFilled);
  const std::vector<const HFMultiPolygon*> filled = FilledShapes();
  ASSERT_EQ(filled.size(), 2u);
  std::vector<double> areas = {FilledArea(*filled[0]), FilledArea(*filled[1])};
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], 80.0 * 80.0 - 40.0 * 40.0, 1e-6 * kMovieArea);  // far, less its corner
  EXPECT_NEAR(areas[1], 80.0 * 80.0, 1e-6 * kMovieArea);                // near, whole
}

// A: the square x, y in [-1, 1] at z = 0. B: the same square turned about the y axis so that
// z = x; it is nearer than A left of x = 0 and farther right of it. Both cross along x = 0, which
// lands on pixel column 200. B's left half spans pixels 200 - 400/9 to 200 with half-heights
// 400/9 to 40, so it covers A's left half whole; B's right half lies inside A's right half.
TEST_F(OcclusionTest, QuadsPassingThroughEachOtherShowOnTheirNearSides) {
  Render(R"(
    {"type": "polygon", "name": "A", "points": [[-1,-1,0],[-1,1,0],[1,1,0],[1,-1,0]],
     "polygons": [[0,1,2,3]]},
    {"type": "polygon", "name": "B", "points": [[-1,-1,-1],[-1,1,-1],[1,1,1],[1,-1,1]],
     "polygons": [[0,1,2,3]]})",
         kStyleFilled);
  const std::vector<const HFMultiPolygon*> filled = FilledShapes();
  ASSERT_EQ(filled.size(), 2u);

  const double bWidth = 400.0 / 9.0;
  const double bArea = bWidth * (2.0 * 400.0 / 9.0 + 80.0) / 2.0;
  const double aArea = 40.0 * 80.0;
  // Corners off the twip grid are cut down to it, by up to a twip each way: the area may move by
  // a twip's width along the outline.
  const double twip = 1.0 / kTwips;
  const double bPerimeter = 2 * bWidth + 2 * 400.0 / 9.0 + 80.0, aPerimeter = 2 * 40.0 + 2 * 80.0;
  int left = 0, right = 0;
  for (const HFMultiPolygon* shape : filled) {
    double minX = 1e9, maxX = -1e9;
    for (const std::vector<Pixel>& c : Contours(*shape))
      for (const Pixel& p : c) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    if (maxX <= 200.0 + twip) {
      ++left;
      EXPECT_NEAR(minX, 200.0 - bWidth, twip + 1e-9);
      EXPECT_NEAR(FilledArea(*shape), bArea, twip * bPerimeter) << "B's near half";
    } else {
      ++right;
      EXPECT_NEAR(minX, 200.0, twip + 1e-9) << "A shows left of the crossing";
      EXPECT_NEAR(maxX, 240.0, twip + 1e-9);
      EXPECT_NEAR(FilledArea(*shape), aArea, twip * aPerimeter) << "A's near half";
    }
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

}  // namespace
