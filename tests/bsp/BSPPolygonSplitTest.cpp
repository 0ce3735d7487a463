#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bsp/BSPPolygon.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "tests/support/HostFixture.h"

namespace {

Point4 P(double x, double y, double z) { return Point4::Make(x, y, z, 1); }

// Every edge of a test polygon carries a flag word and a beam plane of its own, so that a piece
// shows which edge it came from.
std::uint32_t FlagsOf(size_t k) { return k % 2 ? EdgeSource : EdgeCrease | EdgeHard; }
Point4 BeamOf(size_t k) { return Point4::Make(0, 0, 1, static_cast<double>(k + 1)); }

BSPPolygon Polygon(const std::vector<Point4>& corners) {
  Stack<BSPEdge> edges;
  for (size_t k = 0; k < corners.size(); ++k) {
    BSPEdge e;
    e.from = corners[k];
    e.to = corners[(k + 1) % corners.size()];
    e.flags = FlagsOf(k);
    e.beamPlane = BeamOf(k);
    edges.Push(e);
  }
  BSPPolygon p = BSPPolygon::FromEdges(edges, BSPPolygon());
  p.CalcPlane();
  p.index = 7;
  return p;
}

bool Same(const Point4& a, const Point4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SamePlane(const Point4& a, const Point4& b) { return Same(a, b) && a.w == b.w; }

double Value(const Point4& plane, const Point4& q) {
  return plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
}

std::string Text(const Point4& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// The part's corners, in edge order, are exactly `corners`, and the loop closes.
void ExpectCorners(const BSPPolygon& part, const std::vector<Point4>& corners) {
  ASSERT_EQ(part.edges.count, static_cast<int>(corners.size()));
  for (size_t k = 0; k < corners.size(); ++k) {
    const BSPEdge& e = part.edges.data[k];
    EXPECT_TRUE(Same(e.from, corners[k])) << "edge " << k << " from " << Text(e.from);
    EXPECT_TRUE(Same(e.to, corners[(k + 1) % corners.size()])) << "edge " << k << " to " << Text(e.to);
  }
}

int CountCutEdges(const BSPPolygon& part) {
  int n = 0;
  for (int k = 0; k < part.edges.count; ++k) n += (part.edges.data[k].flags & EdgeCut) != 0;
  return n;
}

int CountSplitErrors(const std::vector<std::string>& console) {
  int n = 0;
  for (const std::string& line : console) n += line == "Split error";
  return n;
}

// Twice the signed area of the part's projection on the x-y plane.
double AreaXY(const BSPPolygon& p) {
  double a = 0;
  for (int k = 0; k < p.edges.count; ++k) {
    const BSPEdge& e = p.edges.data[k];
    a += e.from.x * e.to.y - e.to.x * e.from.y;
  }
  return a;
}

const Point4 kCutX = Point4::Make(1, 0, 0, 0);  // x = 0; the back side is x < 0

class BSPPolygonSplitTest : public HostFixture {
 protected:
  BSPView view{640, 480, nullptr};  // eye at the origin
  BSPPolygon back, front;
};

// A square facing the eye, cut along x = 0 through the middles of its top and bottom edges.
// Its loop starts at each corner in turn; the second walk closes a cut the first left open, so
// the loops start where the table says.
struct SquareCase {
  int rotation;
  int backStart;   // index into the back loop S0, S1, Ct, Cb
  int frontStart;  // index into the front loop Ct, S2, S3, Cb
};

class SquareSplit : public BSPPolygonSplitTest, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(SquareSplit, GivesTwoQuadsClosedByOneCutEdgeEach) {
  const SquareCase c = GetParam();
  const std::vector<Point4> square = {P(-1, -1, 5), P(-1, 1, 5), P(1, 1, 5), P(1, -1, 5)};
  std::vector<Point4> corners;
  for (int k = 0; k < 4; ++k) corners.push_back(square[(k + c.rotation) % 4]);
  const BSPPolygon polygon = Polygon(corners);

  ASSERT_EQ(polygon.Split(kCutX, back, front, view, 1, 1e-4), 2);

  const Point4 ct = P(0, 1, 5), cb = P(0, -1, 5);
  const std::vector<Point4> backLoop = {square[0], square[1], ct, cb};
  const std::vector<Point4> frontLoop = {ct, square[2], square[3], cb};
  std::vector<Point4> backWant, frontWant;
  for (int k = 0; k < 4; ++k) {
    backWant.push_back(backLoop[(k + c.backStart) % 4]);
    frontWant.push_back(frontLoop[(k + c.frontStart) % 4]);
  }
  ExpectCorners(back, backWant);
  ExpectCorners(front, frontWant);

  // The cut edges run Ct -> Cb behind and Cb -> Ct in front, with the plane and its negation;
  // a cut along a plane through the eye, as every usePlane cut is, is marked as seen edge-on.
  for (const BSPPolygon* part : {&back, &front}) {
    EXPECT_EQ(CountCutEdges(*part), 1);
    for (int k = 0; k < 4; ++k) {
      const BSPEdge& e = part->edges.data[k];
      if (e.flags & EdgeCut) {
        EXPECT_EQ(e.flags, EdgeCut | EdgeViewCut);
        const bool isBack = part == &back;
        EXPECT_TRUE(Same(e.from, isBack ? ct : cb));
        EXPECT_TRUE(SamePlane(e.beamPlane, isBack ? kCutX : Negated(kCutX)));
        continue;
      }
      // Every other edge is a piece of the source edge it lies on, with its flags and plane.
      bool found = false;
      for (int s = 0; s < 4; ++s) {
        const BSPEdge& src = polygon.edges.data[s];
        const bool onIt = (Same(e.from, src.from) || Same(e.to, src.to));
        if (onIt && e.flags == src.flags && SamePlane(e.beamPlane, src.beamPlane)) found = true;
      }
      EXPECT_TRUE(found) << "edge " << k << " from " << Text(e.from);
    }
    // The parts keep the parent's plane and identity.
    EXPECT_TRUE(SamePlane(part->plane, polygon.plane));
    EXPECT_EQ(part->index, 7);
  }
  EXPECT_TRUE(Console().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryStartCorner, SquareSplit,
                         ::testing::Values(SquareCase{0, 0, 0}, SquareCase{1, 1, 0},
                                           SquareCase{2, 3, 1}, SquareCase{3, 3, 2}));

TEST_F(BSPPolygonSplitTest, ATriangleWithACornerInThePlane) {
  const Point4 v0 = P(0, -1, 5), v1 = P(1, 1, 5), v2 = P(-1, 1, 5), c = P(0, 1, 5);
  const BSPPolygon triangle = Polygon({v0, v1, v2});
  ASSERT_EQ(triangle.Split(kCutX, back, front, view, 1, 1e-4), 2);
  ExpectCorners(back, {v0, c, v2});
  ExpectCorners(front, {v0, v1, c});
  EXPECT_EQ(back.edges.data[0].flags, EdgeCut | EdgeViewCut);   // V0 -> C
  EXPECT_EQ(front.edges.data[2].flags, EdgeCut | EdgeViewCut);  // C -> V0
  EXPECT_EQ(CountCutEdges(back), 1);
  EXPECT_EQ(CountCutEdges(front), 1);
  EXPECT_TRUE(Console().empty());
}

// Without usePlane a cut edge gets the plane through the eye and its two ends, turned so that
// the part lies behind it. It is a cut by a face's plane, where the polygon passes through that
// face: a line, not a border seen edge-on.
TEST_F(BSPPolygonSplitTest, WithoutUsePlaneACutEdgeTakesTheBeamPlaneThroughTheEye) {
  const BSPPolygon square = Polygon({P(-1, -1, 5), P(-1, 1, 5), P(1, 1, 5), P(1, -1, 5)});
  const Point4 tilted = Point4::Make(0.8, 0.6, 0, -0.1);
  ASSERT_EQ(square.Split(tilted, back, front, view, 0, 1e-4), 2);
  for (const BSPPolygon* part : {&back, &front}) {
    ASSERT_EQ(CountCutEdges(*part), 1);
    for (int k = 0; k < part->edges.count; ++k) {
      const BSPEdge& e = part->edges.data[k];
      if (!(e.flags & EdgeCut)) continue;
      EXPECT_EQ(e.flags, EdgeCut);
      const Point4& q = e.beamPlane;
      EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-12);
      EXPECT_NEAR(Value(q, view.eye), 0.0, 1e-12);
      EXPECT_NEAR(Value(q, e.from), 0.0, 1e-12);
      EXPECT_NEAR(Value(q, e.to), 0.0, 1e-12);
      EXPECT_LT(Value(q, part->centre), -1e-3);  // the part is inside its beam
    }
  }
}

// The cut line of a square seen edge-on runs through the eye and the square's centre: no plane
// can be made, and the cut edges keep the record's zero plane.
TEST_F(BSPPolygonSplitTest, ACutEdgeWithoutABeamPlaneKeepsTheZeroPlane) {
  const BSPPolygon square = Polygon({P(-1, 0, 1), P(1, 0, 1), P(1, 0, 3), P(-1, 0, 3)});
  ASSERT_EQ(square.Split(kCutX, back, front, view, 0, 1e-4), 2);
  for (const BSPPolygon* part : {&back, &front}) {
    ASSERT_EQ(CountCutEdges(*part), 1);
    for (int k = 0; k < part->edges.count; ++k) {
      if (!(part->edges.data[k].flags & EdgeCut)) continue;
      EXPECT_TRUE(SamePlane(part->edges.data[k].beamPlane, Point4::Make(0, 0, 0, 0)));
    }
  }
}

// An edge lying in the plane goes to both parts as it is.
TEST_F(BSPPolygonSplitTest, AnEdgeInThePlaneIsInBothParts) {
  const Point4 a = P(0, 0, 5), b = P(0, 1, 5), c = P(1, 2, 5), d = P(-1, 3, 5);
  const BSPPolygon polygon = Polygon({a, b, c, d});
  ASSERT_EQ(polygon.Split(kCutX, back, front, view, 1, 1e-4), 2);
  const Point4 x = P(0, 2.5, 5);
  ExpectCorners(back, {a, b, x, d});
  ExpectCorners(front, {a, b, c, x});
  for (const BSPPolygon* part : {&back, &front}) {
    EXPECT_EQ(part->edges.data[0].flags, FlagsOf(0));
    EXPECT_TRUE(SamePlane(part->edges.data[0].beamPlane, BeamOf(0)));
  }
  EXPECT_TRUE(Console().empty());
}

// Without a cut, one output is a copy and the other a default polygon, whatever they held.
struct WholeCase {
  const char* name;
  std::vector<Point4> corners;
  int result;
};

class WholeSplit : public BSPPolygonSplitTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeSplit, OnePartIsACopyAndTheOtherDefault) {
  const WholeCase& c = GetParam();
  const BSPPolygon polygon = Polygon(c.corners);
  back = Polygon({P(5, 5, 5), P(6, 5, 5), P(6, 6, 5)});
  front = back;
  ASSERT_EQ(polygon.Split(kCutX, back, front, view, 1, 1e-4), c.result);
  const BSPPolygon* copy = c.result == -1 ? &back : c.result == 1 ? &front : nullptr;
  for (const BSPPolygon* part : {&back, &front}) {
    if (part == copy) {
      ExpectCorners(*part, c.corners);
      EXPECT_EQ(part->index, 7);
    } else {
      EXPECT_EQ(part->edges.count, 0);
      EXPECT_EQ(part->index, -1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, WholeSplit,
    ::testing::Values(
        WholeCase{"InThePlane", {P(5e-5, 0, 5), P(-5e-5, 1, 5), P(1e-4, 1, 6)}, 0},
        WholeCase{"BehindWithACornerExactlyEpsInFront", {P(1e-4, 0, 5), P(-1, 1, 5), P(-1, -1, 5)}, -1},
        WholeCase{"Behind", {P(-1, 0, 5), P(-2, 1, 5), P(-2, -1, 5)}, -1},
        WholeCase{"InFront", {P(1, 0, 5), P(2, -1, 5), P(2, 1, 5), P(1, 1, 5)}, 1}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return info.param.name; });

TEST_F(BSPPolygonSplitTest, WithTheOutOfMemoryFlagSetNothingIsSplit) {
  const BSPPolygon square = Polygon({P(-1, -1, 5), P(-1, 1, 5), P(1, 1, 5), P(1, -1, 5)});
  front = square;
  SetOutOfMemory();
  EXPECT_EQ(square.Split(kCutX, back, front, view, 1, 1e-4), 0);
  EXPECT_EQ(back.edges.count, 0);
  EXPECT_EQ(front.edges.count, 0);
}

// Two edges that both cross from behind cannot form a loop: the back part's cut, opened at the
// first crossing, meets the second one in the first walk and both again in the closing walk
// (three reports), and the open parts add one report between them.
TEST_F(BSPPolygonSplitTest, ABrokenLoopIsReportedAndReturnedAsBuilt) {
  Stack<BSPEdge> edges;
  BSPEdge e;
  e.from = P(-1, 0, 5);
  e.to = P(1, 0, 5);
  edges.Push(e);
  e.from = P(-1, 1, 5);
  e.to = P(1, 1, 5);
  edges.Push(e);
  const BSPPolygon broken = BSPPolygon::FromEdges(edges, BSPPolygon());
  ASSERT_EQ(broken.Split(kCutX, back, front, view, 1, 1e-4), 2);
  const std::vector<std::string> console = Console();
  EXPECT_EQ(CountSplitErrors(console), 4);
  EXPECT_EQ(console.size(), 4u);
  ASSERT_EQ(back.edges.count, 1);
  EXPECT_TRUE(Same(back.edges.data[0].to, P(0, 0, 5)));
  ASSERT_EQ(front.edges.count, 2);
  EXPECT_TRUE(Same(front.edges.data[1].from, P(0, 1, 5)));
}

// Random convex polygons cut by random planes: the parts close exactly, keep to their sides
// (corners within eps of the plane may go to either),
// carry one cut edge each, and share out the polygon's area.
TEST_F(BSPPolygonSplitTest, RandomConvexPolygonsSplitCleanly) {
  std::mt19937 random(12);
  std::uniform_real_distribution<double> unit(-1, 1);
  int cuts = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const int n = 3 + trial % 10;  // 3 to 12 corners
    const double turn = unit(random) * M_PI;
    std::vector<Point4> corners;
    for (int k = 0; k < n; ++k) {
      const double angle = turn + 2 * M_PI * k / n;
      corners.push_back(P(std::cos(angle), std::sin(angle), 5));
    }
    const double a = unit(random) * M_PI;
    const Point4 plane = Point4::Make(std::cos(a), std::sin(a), 0, unit(random) * 0.9);
    const BSPPolygon polygon = Polygon(corners);
    const int result = polygon.Split(plane, back, front, view, 1, 1e-4);
    if (result != 2) continue;
    ++cuts;
    for (const BSPPolygon* part : {&back, &front}) {
      const double side = part == &back ? -1 : 1;
      EXPECT_EQ(CountCutEdges(*part), 1) << "trial " << trial;
      for (int k = 0; k < part->edges.count; ++k) {
        const BSPEdge& e = part->edges.data[k];
        EXPECT_TRUE(Same(e.to, part->edges.data[(k + 1) % part->edges.count].from));
        EXPECT_GE(side * Value(plane, e.from), -1e-4) << "trial " << trial;
      }
    }
    EXPECT_NEAR(AreaXY(back) + AreaXY(front), AreaXY(polygon), 1e-9) << "trial " << trial;
  }
  EXPECT_GT(cuts, 1000);
  EXPECT_EQ(CountSplitErrors(Console()), 0);
}

}  // namespace
