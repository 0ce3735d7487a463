#include <gtest/gtest.h>

#include "movie/HFPolygon.h"
#include "plugin/ExportSettings.h"
#include "raster/RasterVectorizer.h"
#include "tests/raster/RasterFixture.h"

namespace {

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

class ObjectBordersTest : public RasterFixture {
 protected:
  ExportSettings settings;

  void SetUp() override {
    RasterFixture::SetUp();
    settings.lineStyle.lineRGBA = RGBA{200, 10, 20, 255};
    Converter().settings = &settings;
  }

  std::int32_t Run() { return RasterVectorizer::VectorizeOutlines(Converter(), shapes, 84, 100); }
  Points Line(std::int32_t i) {
    return ContourTwips(static_cast<const HFPolygon*>(shapes.data[i])->Contour());
  }
};

struct NoLineCase {
  const char* name;
  std::vector<std::string> rows;
};
void PrintTo(const NoLineCase& c, std::ostream* os) { *os << c.name; }

class BordersWithoutLines : public ObjectBordersTest,
                            public ::testing::WithParamInterface<NoLineCase> {};

TEST_P(BordersWithoutLines, GiveNoShape) {
  Paint(GetParam().rows);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(shapes.count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BordersWithoutLines,
    ::testing::Values(
        NoLineCase{"OneObjectOnTheBackground", {"......", ".aaa..", ".aaaa.", "......"}},
        // Only the enclosed region walks along the border between the two.
        NoLineCase{"RegionEnclosedByAnother", {"aaaaa", "abbba", "abbba", "aaaaa"}},
        // b's run along a's long straight edge ends at other corners than a's run.
        NoLineCase{"RegionOnALongerStraightEdge", {"aaaaaa", "aaaaaa", "..bb..", "..bb.."}}),
    [](const ::testing::TestParamInfo<NoLineCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectBordersTest, StaircaseBetweenTwoObjectsIsDrawnOnce) {
  Paint({"aaab", "aabb", "abbb"});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  const auto& line = *static_cast<const HFPolygon*>(shapes.data[0]);
  EXPECT_EQ(line.fillType, FillType::None);
  EXPECT_EQ(line.lineWidth, 20);
  EXPECT_EQ(line.lineColour.r, 200);
  EXPECT_EQ(line.lineColour.g, 10);
  // From the top edge of the raster, between columns 2 and 3, down to its bottom edge
  // between columns 0 and 1 (either way round).
  Points ends{Line(0).front(), Line(0).back()};
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (Points{{10, 50}, {50, -10}}));
}

TEST_F(ObjectBordersTest, SharedBorderBesideACoveredPixelIsCutAway) {
  // a over b along one full-width edge y = 1.5, sampled every half pixel from x = -0.5.
  Paint({"aaaaaaaa", "aaaaaaaa", "bbbbbbbb", "bbbbbbbb"});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  Points whole = Line(0);
  DeleteShapes();

  // The samples in pixel (0, 1) have the covered pixel (0, 0) in their cross; a's run, which
  // is the one kept, runs west and stops at the first of them, x = 0.5.
  Converter().coverage.Set(0, 0);
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  Points cut = Line(0);
  auto leftMost = [](const Points& p) {
    std::int32_t m = 1 << 30;
    for (const auto& q : p) m = std::min(m, q.first);
    return m;
  };
  EXPECT_EQ(leftMost(whole), -10);
  EXPECT_EQ(leftMost(cut), 10);
}

TEST_F(ObjectBordersTest, CutThatLeavesOnlyTheEndPointGivesNoLine) {
  // a's run along the shared edge goes west from x = 7.5 to 1.5. Covering row 0 from column 2
  // on covers every sample of it but the last, which lies in pixel (1, 1): what is left is the
  // end point alone, a polyline of one point repeated.
  Paint({"..aaaaaa", "..aaaaaa", "..bbbbbb", "..bbbbbb"});
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(shapes.count, 1);
  DeleteShapes();
  for (std::int32_t x = 2; x < 8; ++x) Converter().coverage.Set(x, 0);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(shapes.count, 0);
}

TEST_F(ObjectBordersTest, PixelsWithoutIdentityAreRegionsOfTheirOwn) {
  // A pixel with no identity matches nothing, not even a neighbour without one: each is a
  // region whose unit runs match its object neighbours' runs where those turn too.
  Paint({"aa", "bb"});
  Converter().zbuffer.ids[0] = IdPair{};
  Converter().zbuffer.ids[1] = IdPair{};
  ASSERT_EQ(Run(), 1);
  // The two unit squares share their middle edge; each shares half of b's top run, which
  // runs the whole width and so matches neither. One line remains: between the two.
  ASSERT_EQ(shapes.count, 1);
  Points ends{Line(0).front(), Line(0).back()};
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (Points{{10, -10}, {10, 10}}));
}

}  // namespace
