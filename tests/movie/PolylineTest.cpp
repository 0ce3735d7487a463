/*
 * Tests the polyline helpers, with coordinates given in pixels. Chaining segments into polylines
 * is compared with expected point lists. Simplifying and smoothing, with and without bounds, are
 * checked against worked cases. Validity, dropping short polylines, conversion to twip polygons
 * and shapes, and whole-pixel scaling are also covered. Each is checked on cases with known
 * results, including partial results when allocations fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "movie/HFMultiPolygon.h"
#include "movie/HFPolygon.h"
#include "movie/PolylineTools.h"
#include "movie/Twips.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

using Points = std::vector<DVector>;

class PolylineTest : public HostFixture {};

// Builds a heap polyline from the given points. A PolylineList it is added to, or the test itself,
// deletes it.
Polyline* Make(const Points& points) {
  auto* p = new Polyline;
  if (!p) return nullptr;
  for (const DVector& v : points) p->Push(v);
  return p;
}

Points PointsOf(const Polyline& p) { return Points(p.data, p.data + p.count); }

void ExpectPoints(const Points& got, const Points& want, double tol = 0.0) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    EXPECT_NEAR(got[i].z, want[i].z, tol) << "point " << i;
  }
}

// In the tie case, segments (1,0)-(2,0) and (0,0)-(1,0) both meet (1,0)-(1,1) at a right angle, a
// dot product of 0. The earlier of the two wins and is joined reversed: [(2,0),(1,0),(1,1)]. In
// the tolerance case, the segment that ends 2e-4 away stays apart.
TEST_F(PolylineTest, ChainingTakesTheStraightestContinuationAndKeepsClosedChainsOpen) {
  struct Case {
    const char* what;
    std::vector<LineSegment> segments;
    std::vector<Points> polylines;
  } cases[] = {
      {"straight beats the right angle",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 0, 0}}},
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
      {"a tie goes to the earlier polyline of the list",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
       {{{2, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}}},
      {"a triangle stays open with both ends present",
       {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {0, 3, 0}}, {{0, 3, 0}, {0, 0, 0}}},
       {{{4, 0, 0}, {0, 3, 0}, {0, 0, 0}, {4, 0, 0}}}},
      {"ends within the tolerance on every axis meet, beyond it not",
       {{{0, 0, 0}, {1, 0, 0}}, {{1.00005, 0.00005, -0.00005}, {2, 0, 0}}, {{2.0002, 0, 0}, {3, 0, 0}}},
       {{{2.0002, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1.00005, 0.00005, -0.00005}, {2, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stack<LineSegment> segments;
    for (const LineSegment& s : c.segments) segments.Push(s);
    PolylineList list;
    ChainSegments(segments, list, 0.0001);
    // Chaining consumes every segment.
    EXPECT_EQ(segments.count, 0);
    ASSERT_EQ(list.count, static_cast<std::int32_t>(c.polylines.size()));
    for (std::int32_t i = 0; i < list.count; ++i) ExpectPoints(PointsOf(*list.data[i]), c.polylines[i]);
  }
}

TEST_F(PolylineTest, ChainingCopesWithPolylinesOfNoneOrOnePointAlreadyInTheList) {
  for (bool emptyFirst : {true, false}) {
    SCOPED_TRACE(emptyFirst ? "the empty polyline first" : "the empty polyline second");
    PolylineList list;
    // A polyline with no points has no end to meet. The segment therefore joins the one-point
    // polyline, wherever the empty one stands in the list.
    list.Add(Make(emptyFirst ? Points{} : Points{{1, 0, 0}}));
    list.Add(Make(emptyFirst ? Points{{1, 0, 0}} : Points{}));
    Stack<LineSegment> segments;
    segments.Push({{0, 0, 0}, {1, 0, 0}});
    ChainSegments(segments, list, 0.0001);
    ASSERT_EQ(list.count, 2);
    const int joined = emptyFirst ? 1 : 0;
    ExpectPoints(PointsOf(*list.data[joined]), {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(list.data[1 - joined]->count, 0);
  }
}

// The 0.25 and 0.26 cases bracket the distance from the chord at which a point is removed. A point
// beyond the chord's end stays even when it lies on the chord's line. 5.0 and 5.04 pixels both
// truncate to twip 100 and merge into the later point.
TEST_F(PolylineTest, SimplifyRemovesNearCollinearPointsButKeepsSpikes) {
  Points run;
  for (int i = 0; i < 10; ++i) run.push_back({i * 1.5, i * 0.5, 7.0});
  struct Case {
    const char* what;
    Points in, out;
  } cases[] = {
      {"a straight run keeps its ends, z set to 0", run, {{0, 0, 0}, {13.5, 4.5, 0}}},
      {"0.25 pixels off the chord goes", {{0, 0, 0}, {5, 0.25, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
      {"0.26 pixels off the chord stays",
       {{0, 0, 0}, {5, 0.26, 0}, {10, 0, 0}},
       {{0, 0, 0}, {5, 0.26, 0}, {10, 0, 0}}},
      {"a spike on the chord's line stays",
       {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}},
       {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}},
      {"a chord of no length keeps far points",
       {{0, 0, 0}, {3, 3, 0}, {0, 0, 0}},
       {{0, 0, 0}, {3, 3, 0}, {0, 0, 0}}},
      {"neighbours on one twip merge, the last point exact",
       {{5.0, 3, 0}, {5.04, 3, 0}},
       {{5.04, 3, 0}}},
      {"a corner survives",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Polyline* p = Make(c.in);
    SimplifyPolyline(*p, 0);
    ExpectPoints(PointsOf(*p), c.out);
    delete p;
  }
}

// Means are taken over original neighbours. In the open case, (1,2) becomes ((0+1+10)/3,
// (0+2+0)/3). In the closed case, the last point (0,1) becomes the mean of (10,20), (0,1) and the
// unmoved (0,0), which is (10/3, 7).
TEST_F(PolylineTest, SmoothAveragesPointsNearANeighbourThenThins) {
  struct Case {
    const char* what;
    Points in;
    std::int32_t closed;
    Points out;
  } cases[] = {
      {"open: the near middle point moves to the mean, the ends stay",
       {{0, 0, 0}, {1, 2, 0}, {10, 0, 0}},
       0,
       {{0, 0, 0}, {11.0 / 3, 2.0 / 3, 0}, {10, 0, 0}}},
      {"closed with 4 points: untouched", {{0, 0, 5}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1,
       {{0, 0, 5}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {"open with 2 points: untouched", {{0, 0, 5}, {1, 0, 0}}, 0, {{0, 0, 5}, {1, 0, 0}}},
      {"closed: the first and last point are neighbours",
       {{0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {10, 20, 0}, {0, 1, 0}},
       1,
       {{10.0 / 3, 1.0 / 3, 0}, {10, 0, 0}, {20, 10, 0}, {10, 20, 0}, {10.0 / 3, 7, 0}}},
      {"far points stay, collinear ones within 0.5 go",
       {{0, 0, 3}, {10, 0.4, 0}, {20, 0, 0}, {20, 20, 0}},
       0,
       {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Polyline* p = Make(c.in);
    SmoothPolyline(*p, c.closed);
    ExpectPoints(PointsOf(*p), c.out, 1e-12);
    delete p;
  }
}

// An L of three pixels traced with corners 0.75 from the pixel centres, each corner bound to
// stay beyond the pixel corner it stands for: smoothing and thinning may cut the margin but
// never into the pixels, which unbounded smoothing does at every outer corner.
TEST_F(PolylineTest, BoundedSmoothingKeepsEveryPointOnItsSideOfItsBound) {
  // Pixels (0, 0), (1, 0) and (0, 1); corners clockwise from the top left.
  const Points corners = {{-0.75, -0.75, 0}, {1.75, -0.75, 0}, {1.75, 0.75, 0},
                          {0.75, 0.75, 0},   {0.75, 1.75, 0},  {-0.75, 1.75, 0}};
  // The outward sign of each corner on x and y. The bound is the corner moved 0.25 back against
  // that sign. For example, (-0.75,-0.75) with side (-1,-1) becomes (-0.5,-0.5), exactly the pixel
  // corner it guards.
  const std::vector<std::pair<int, int>> sides = {{-1, -1}, {1, -1}, {1, 1}, {1, 1}, {1, 1}, {-1, 1}};
  std::vector<SmoothingBound> bounds;
  for (std::size_t i = 0; i < corners.size(); ++i)
    bounds.push_back(SmoothingBound{DVector(corners[i].x - 0.25 * sides[i].first, corners[i].y - 0.25 * sides[i].second, 0),
                                    static_cast<std::int8_t>(sides[i].first), static_cast<std::int8_t>(sides[i].second)});
  Polyline* free = Make(corners);
  SmoothPolyline(*free, 1);
  Polyline* bounded = Make(corners);
  SmoothPolyline(*bounded, 1, bounds.data());
  // The pixel corners of the L's three outer corners, which a contour that keeps the pixels
  // passes on the outside.
  const Points pixelCorners = {{-0.5, -0.5, 0}, {1.5, -0.5, 0}, {-0.5, 1.5, 0}};
  // An even-odd crossing test along a ray toward +x. The first condition ensures a.y differs from
  // b.y, so the division is by a nonzero value.
  auto encloses = [](const Polyline& p, const DVector& q) {
    bool inside = false;
    for (std::int32_t i = 0, j = p.count - 1; i < p.count; j = i++) {
      const DVector &a = p.data[i], &b = p.data[j];
      if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
  };
  int lostUnbounded = 0;
  for (const DVector& q : pixelCorners) {
    // A point 0.01 inside the pixels from each outer pixel corner. A contour that keeps the pixels
    // must enclose it.
    const DVector inward(q.x + (q.x < 0 ? 0.01 : -0.01), q.y + (q.y < 0 ? 0.01 : -0.01), 0);
    EXPECT_TRUE(encloses(*bounded, inward)) << q.x << ", " << q.y;
    lostUnbounded += !encloses(*free, inward);
  }
  // If unbounded smoothing kept every corner, this shape would not exercise the bounds at all.
  EXPECT_GT(lostUnbounded, 0) << "the L is no case for the bounds";
  delete free;
  delete bounded;
}

// Points compare as twips. 1.04 and 1.01 pixels truncate to twips 20 and 20, the same as 1 pixel,
// so that pair counts as a single point.
TEST_F(PolylineTest, ValidityAsksForTwoPointsOnDifferentTwips) {
  struct Case {
    Points points;
    std::int32_t valid;
  } cases[] = {
      {{}, 0},
      {{{1, 1, 0}}, 0},
      {{{1, 1, 0}, {1, 1, 0}}, 0},
      {{{1, 1, 0}, {2, 1, 0}}, 1},
      {{{1, 1, 0}, {1.04, 1.01, 0}}, 0},            // one twip
      {{{1, 1, 0}, {1, 1, 0.5}}, 0},                // z plays no part
      {{{0, 0, 0}, {3, 0, 0}, {0, 0, 0}}, 1},       // closed by repetition
      {{{0, 0, 0}, {3, 0, 0}, {3.01, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    Polyline* p = Make(c.points);
    EXPECT_EQ(IsValidPolyline(*p), c.valid) << c.points.size() << " points";
    delete p;
  }
}

// Length here includes z. The last polyline has delta (1.2, 0, 1.6) and a length of exactly 2.
// Kept polylines stay in their order.
TEST_F(PolylineTest, DropSmallKeepsWhatReachesTheMinimumInOrder) {
  PolylineList list;
  list.Add(Make({{0, 0, 0}, {1.99, 0, 0}}));           // dropped: 1.99
  list.Add(Make({{0, 0, 0}, {2, 0, 0}}));              // kept: exactly 2
  list.Add(Make({{0, 0, 0}}));                         // dropped: one point
  list.Add(Make({{5, 5, 0}, {6.2, 5, 1.6}}));          // kept: diagonal 2 through z
  DropSmallPolylines(list, 2.0, 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.data[0]->data[1].x, 2);
  EXPECT_EQ(list.data[1]->data[0].x, 5);

  DropSmallPolylines(list, 2.0, 1);  // closed: two points are too few
  EXPECT_EQ(list.count, 0);
}

// Pixels become twips by ×20, truncated toward zero: 1.04 becomes 20 and -1.04 becomes -20.
// Records hold deltas, so (10,20) gives (200-20, 400+20) = (180, 420). The NaN x becomes 0, and
// 1e300 saturates to kMaxTwips.
TEST_F(PolylineTest, ConversionsTruncateToTwipsAndSaturate) {
  Polyline* p = Make({{1.04, -1.04, 0}, {10, 20, 0}, {std::numeric_limits<double>::quiet_NaN(), 1e300, 0}});
  HFPolygon* polygon = PolylineToHFPolygon(*p);
  ASSERT_NE(polygon, nullptr);
  const auto& r = polygon->Contour().records;
  ASSERT_EQ(r.Count(), 3u);
  EXPECT_EQ(r[0].dx, 20);
  EXPECT_EQ(r[0].dy, -20);
  EXPECT_EQ(r[1].dx, 180);
  EXPECT_EQ(r[1].dy, 420);
  EXPECT_EQ(r[2].dx, -200);
  EXPECT_EQ(r[2].dy, kMaxTwips - 400);

  HFMultiPolygon* multi = PolylineToHFMultiPolygon(*p);
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(multi->ContourCount(), 1u);
  EXPECT_EQ(multi->ContourAt(0)->records.Count(), 3u);
  EXPECT_EQ(multi->bounds.ymax, kMaxTwips);

  Polyline* empty = Make({});
  EXPECT_EQ(PolylineToHFPolygon(*empty), nullptr);
  EXPECT_EQ(PolylineToHFMultiPolygon(*empty), nullptr);
  delete polygon;
  delete multi;
  delete empty;
  delete p;
}

// Movie sides and line widths: exact where they fit, held to the 32-bit range where a typed size
// would overflow it instead of wrapping to a negative size.
TEST(WholePixelTwips, ScaleExactlyAndSaturateAtThe32BitRange) {
  struct Case {
    std::int64_t pixels;
    std::int32_t twips;
  } const cases[] = {
      {0, 0},
      {1, 20},
      {-3, -60},
      {3276, 65520},
      {107374182, 2147483640},
      {107374183, std::numeric_limits<std::int32_t>::max()},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {-107374182, -2147483640},
      {-107374183, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(TwipsFromWholePixels(c.pixels), c.twips) << c.pixels;
  // The movie header's 16-bit size: the largest side still fits, one pixel more would not.
  EXPECT_LE(TwipsFromWholePixels(MaxPixelsInTwipsField(16)), 0xFFFF);
  EXPECT_GT(TwipsFromWholePixels(MaxPixelsInTwipsField(16) + 1), 0xFFFF);
}

// The second contour starts at 20 pixels, which is 400 twips, and the bounds reach 30 pixels,
// which is 600 twips. The list ends up empty even when no shape results.
TEST_F(PolylineTest, PolylinesToShapeMakesOneContourPerValidPolylineAndEmptiesTheList) {
  EXPECT_EQ(PolylinesToShape(nullptr, 0), nullptr);
  PolylineList invalid;
  invalid.Add(Make({{1, 1, 0}}));
  invalid.Add(Make({{1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(PolylinesToShape(&invalid, 1), nullptr);
  EXPECT_EQ(invalid.count, 0);

  PolylineList list;
  list.Add(Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  list.Add(Make({{3, 3, 0}}));  // invalid: dropped
  list.Add(Make({{20, 20, 0}, {30, 20, 0}}));
  HFMultiPolygon* shape = PolylinesToShape(&list, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(list.count, 0);
  ASSERT_EQ(shape->ContourCount(), 2u);
  EXPECT_EQ(shape->ContourAt(0)->records[0].dx, 0);
  EXPECT_EQ(shape->ContourAt(1)->records[0].dx, 400);
  EXPECT_EQ(shape->bounds.xmax, 600);
  delete shape;
}

// Allocations may fail between Arm and Disarm. The out-of-memory flag is read and then cleared, so
// each step starts clear. With no failure, both contours must be present. With a failure, any
// shape that is returned must still have an intact first contour.
TEST_F(PolylineTest, FailedAllocationsNeverMixContoursOrLeak) {
  SweepAllocationFailures([&](AllocationStep& step) {
    {
      PolylineList list;
      list.Add(Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
      list.Add(Make({{20, 20, 0}, {30, 20, 0}}));
      step.Arm();
      HFMultiPolygon* shape = PolylinesToShape(&list, 0);
      step.Disarm();
      const bool failed = step.Failed();
      const bool flagged = IsOutOfMemory();
      ClearOutOfMemory();
      if (!failed) {
        EXPECT_NE(shape, nullptr);
        if (shape) {
          EXPECT_EQ(shape->ContourCount(), 2u);
        }
      }
      if (shape) {
        // The first contour is the first polyline; a second one is the second polyline or
        // missing, never written over the first. A missing one never goes unsaid.
        ASSERT_GE(shape->ContourCount(), 1u);
        if (shape->ContourCount() < 2 || shape->ContourAt(1)->records.IsEmpty()) {
          EXPECT_TRUE(flagged) << "a polyline went missing without the out-of-memory flag";
        }
        EXPECT_EQ(shape->ContourAt(0)->records.Count(), 3u);
        EXPECT_EQ(shape->ContourAt(0)->records[0].dx, 0);
        for (std::size_t c = 1; c < shape->ContourCount(); ++c) {
          const auto& r = shape->ContourAt(c)->records;
          if (!r.IsEmpty()) {
            EXPECT_EQ(r[0].dx, 400);
          }
        }
      }
      delete shape;
      EXPECT_EQ(list.count, 0);
    }
  });
}

}  // namespace
