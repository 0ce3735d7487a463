#include <gtest/gtest.h>

#include "export/OutOfMemory.h"
#include "movie/HFMultiPolygon.h"
#include "raster/RasterVectorizer.h"
#include "tests/raster/RasterFixture.h"

namespace {

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

class FillRegionsTest : public RasterFixture {
 protected:
  std::int32_t Run() { return RasterVectorizer::VectorizeFillRegions(Converter(), shapes, 42, 56); }

  const HFMultiPolygon& Shape(std::int32_t i) {
    EXPECT_LT(i, shapes.count);
    return *static_cast<const HFMultiPolygon*>(shapes.data[i]);
  }
  Points Contour(std::int32_t shape, std::size_t contour) {
    return ContourTwips(*Shape(shape).ContourAt(contour));
  }
};

TEST_F(FillRegionsTest, AllBackgroundGivesNoShape) {
  Paint({"....", "....", "...."});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(shapes.count, 0);
}

TEST_F(FillRegionsTest, IsolatedPixelIsASquareOverlappingItsNeighboursByAQuarterPixel) {
  Paint({".....", ".....", "...a.", "....."});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  const HFMultiPolygon& s = Shape(0);
  ASSERT_EQ(s.ContourCount(), 1u);
  // (x - 0.75, y - 0.75) clockwise on screen, closed again: pixel (3, 2) in twips.
  EXPECT_EQ(Contour(0, 0), (Points{{45, 25}, {75, 25}, {75, 55}, {45, 55}, {45, 25}}));
  EXPECT_EQ(s.fillType, FillType::Solid);
  EXPECT_EQ(s.fillColour.r, 'a');
  EXPECT_EQ(s.fillColour.g, static_cast<std::uint8_t>(2 * 'a'));
  EXPECT_EQ(s.fillColour.b, 'a' / 2);
  EXPECT_EQ(s.fillColour.a, 255);
  EXPECT_EQ(s.lineWidth, 0);
}

TEST_F(FillRegionsTest, RingHasItsHoleCounterClockwiseAndThePatchItsOwnShape) {
  Paint({".......",
         ".aaaaa.",
         ".a...a.",
         ".a.b.a.",
         ".a...a.",
         ".aaaaa.",
         "......."});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 2);  // the ring (first pixel (1, 1)), then the patch at (3, 3)
  const HFMultiPolygon& ring = Shape(0);
  ASSERT_EQ(ring.ContourCount(), 2u);
  EXPECT_GT(TwiceArea(Contour(0, 0)), 0);  // outer: clockwise on screen
  EXPECT_LT(TwiceArea(Contour(0, 1)), 0);  // hole: counter-clockwise
  // The hole encloses the background around the patch: its corners lie within the ring's
  // inner edge, a quarter pixel inside the ring's pixels.
  for (const auto& [x, y] : Contour(0, 1)) {
    EXPECT_GE(x, 20 * 2 - 15);
    EXPECT_LE(x, 20 * 4 + 15);
    EXPECT_GE(y, 20 * 2 - 15);
    EXPECT_LE(y, 20 * 4 + 15);
  }
  EXPECT_EQ(Shape(1).ContourCount(), 1u);
  EXPECT_EQ(Contour(1, 0), (Points{{45, 45}, {75, 45}, {75, 75}, {45, 75}, {45, 45}}));
}

TEST_F(FillRegionsTest, HolesComeInTheOrderOfTheirFirstPixels) {
  // Four holes, first pixels (6, 1), (2, 2), (1, 4) and (6, 4) in row-major order.
  Paint({"aaaaaaaaa",
         "aaaaaa.aa",
         "aa.aaaaaa",
         "aaaaaaaaa",
         "a..aaa.aa",
         "a..aaaaaa",
         "aaaaaaaaa"});
  ASSERT_EQ(Run(), 1);
  ASSERT_GE(shapes.count, 1);
  const HFMultiPolygon& s = Shape(0);
  ASSERT_EQ(s.ContourCount(), 5u);
  // The top-left corners of the holes' boxes, as (y, x) in twips.
  std::vector<std::pair<std::int32_t, std::int32_t>> topLeft;
  for (std::size_t c = 1; c < s.ContourCount(); ++c) {
    std::pair<std::int32_t, std::int32_t> best{1 << 30, 1 << 30};
    for (const auto& p : ContourTwips(*s.ContourAt(c))) best = std::min(best, {p.second, p.first});
    topLeft.push_back(best);
  }
  EXPECT_EQ(topLeft, (Points{{5, 105}, {25, 25}, {65, 5}, {65, 105}}));
}

TEST_F(FillRegionsTest, PartsReachingTheOuterPixelsAreNoHoles) {
  // The bay on the right opens to the raster's last column; the notch below reaches the last
  // row. Only the closed pocket on the left is a hole.
  Paint({"aaaaaaa",
         "a.aa...",
         "aaaaaaa",
         "aaa.aaa"});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  EXPECT_EQ(Shape(0).ContourCount(), 2u);
}

// The region is 4-connected, so where it touches itself only at a pixel corner its outer
// contour passes through that corner: a part of the rest of the raster that the region
// surrounds on all four sides but that meets the outside at a corner is walked round by the
// outer contour already. Cut out again as a hole it would be filled once more (even-odd).
TEST_F(FillRegionsTest, PartsMeetingTheOutsideAtACornerAreNoHoles) {
  // A 3 x 3 pocket at columns 5-7, rows 4-6 of region 'a', and a diagonal chain of single
  // pixels from its lower right corner towards the bottom right.
  auto raster = [](char pocket, bool chainOpen) {
    std::vector<std::string> rows = {
        "..............", ".aaaaaaaaaaaa.", ".aaaaaaaaaaaa.", ".aaaaaaaaaaaa.",
        ".aaaaPPPaaaaa.", ".aaaaPPPaaaaa.", ".aaaaPPPaaaaa.", ".aaaaaaa.aaaa.",
        ".aaaaaaaa.aaa.", ".aaaaaaaaa.aa.", ".aaaaaaaaaaaa.", ".............."};
    for (std::string& row : rows)
      for (char& c : row)
        if (c == 'P') c = pocket;
    if (chainOpen) rows[10][11] = '.';  // the chain then reaches the outside
    return rows;
  };
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::size_t contours;  // of region 'a', the first shape
  };
  const Case cases[] = {
      {"background pocket open at a corner", raster('.', true), 1},
      {"object pocket open at a corner", raster('b', true), 1},
      // Closed: the pocket and the three chain pixels are holes, each cut out once.
      {"pocket enclosed, its chain touching it at corners", raster('.', false), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteShapes();
    Paint(c.rows);
    ASSERT_EQ(Run(), 1);
    ASSERT_GE(shapes.count, 1);
    const HFMultiPolygon& s = Shape(0);
    EXPECT_EQ(s.ContourCount(), c.contours);
    // Even-odd over all contours: the middle of the pocket is not filled, the region's pixels
    // away from the pocket and the chain are.
    auto filled = [&](double x, double y) {
      bool inside = false;
      for (std::size_t k = 0; k < s.ContourCount(); ++k) {
        const Points p = Contour(0, k);
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
          const double xi = p[i].first, yi = p[i].second, xj = p[j].first, yj = p[j].second;
          if ((yi > 20 * y) != (yj > 20 * y) && 20 * x < (xj - xi) * (20 * y - yi) / (yj - yi) + xi)
            inside = !inside;
        }
      }
      return inside;
    };
    EXPECT_FALSE(filled(6, 5));
    EXPECT_TRUE(filled(3, 2));
    EXPECT_TRUE(filled(10, 3));
    EXPECT_TRUE(filled(3, 9));
  }
}

TEST_F(FillRegionsTest, RegionOnTheLeftBorderKeepsItsOutsideMargin) {
  Paint({"....", "a...", "....", "...."});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  EXPECT_EQ(Contour(0, 0), (Points{{-15, 5}, {15, 5}, {15, 35}, {-15, 35}, {-15, 5}}));
}

TEST_F(FillRegionsTest, AreasTouchingAtACornerAreSeparateRegions) {
  Paint({"......", ".aa...", ".aa...", "...aa.", "...aa.", "......"});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 2);
  EXPECT_EQ(Shape(0).ContourCount(), 1u);
  EXPECT_EQ(Shape(1).ContourCount(), 1u);
}

TEST_F(FillRegionsTest, OnlyTheFirstPixelDecidesWhetherARegionIsDrawn) {
  // Object pixels of exactly the background white join the background region, which starts
  // with a background pixel: no shape. The same white starting the raster is drawn, with the
  // background pixels it joins.
  Paint({"....", ".ww.", "...."});
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(shapes.count, 0);

  DeleteShapes();
  Paint({"w...", "....", "...."});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  EXPECT_EQ(Shape(0).fillColour.r, 255);
  EXPECT_EQ(Contour(0, 0).front(), (std::pair<std::int32_t, std::int32_t>{-15, -15}));
}

TEST_F(FillRegionsTest, ShapesFollowTheRowMajorOrderOfTheirFirstPixels) {
  Paint({"..b.", "a.bb", "aa..", "..c."});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 3);
  EXPECT_EQ(Shape(0).fillColour.r, 'b');
  EXPECT_EQ(Shape(1).fillColour.r, 'a');
  EXPECT_EQ(Shape(2).fillColour.r, 'c');
}

TEST_F(FillRegionsTest, StageWithoutMemoryEndsAndRaisesTheFlag) {
  Paint({"a.", ".b"});
  SetOutOfMemory();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(shapes.count, 0);
}

TEST_F(FillRegionsTest, RasterWithoutPixelsGivesNothing) {
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(shapes.count, 0);
}

}  // namespace
