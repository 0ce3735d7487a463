#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "host/HostAdjacency.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A quad on the border of its mesh all round.
constexpr std::int32_t kNoNeighbours[4] = {-1, -1, -1, -1};

// An object without host data: only its settings matter to the edge tests.
class EdgeFlagsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ExportSettings settings;
    object_ = std::make_unique<BSPPolyObj>(nullptr, settings);
  }
  void TearDown() override {
    object_.reset();
    HostFixture::TearDown();
  }
  LineStyle& style() { return object_->settings.lineStyle; }
  // Splits q as the building loop does, given the polygons across its edges.
  std::int32_t Triangulate(const BSPPolygon& q, BSPPolygon& t1, BSPPolygon& t2,
                           const Stack<DVector>& normals,
                           const std::int32_t (&across)[4] = kNoNeighbours) {
    return object_->TriangulateQuad(q, t1, t2, q.corners, normals, across, object_->CreaseLimit());
  }
  std::unique_ptr<BSPPolyObj> object_;
};

Stack<DVector> Normals(const std::vector<DVector>& list) {
  Stack<DVector> s;
  for (const DVector& v : list) s.Push(v);
  return s;
}

TEST_F(EdgeFlagsTest, CreaseLimitIsTheCosineRoundedToFloat) {
  // An angle whose cosine rounds up as a float: the double cosine itself must not decide.
  float angle = 0.5f;
  while (static_cast<double>(static_cast<float>(std::cos(static_cast<double>(angle)))) <=
         std::cos(static_cast<double>(angle))) {
    angle += 0.01f;
  }
  const double exact = std::cos(static_cast<double>(angle));
  const float limit = static_cast<float>(exact);
  style().creaseAngle = angle;
  struct Case {
    double dot;
    bool crease;
  } cases[] = {{exact, true}, {limit, true}, {std::nextafter(static_cast<double>(limit), 2.0), false}};
  for (const Case& c : cases) {
    BSPEdge edge;
    edge.flags = c.crease ? 0 : EdgeCrease | EdgeSource;
    object_->TestCrease(edge, DVector(1, 0, 0), DVector(c.dot, std::sqrt(1 - c.dot * c.dot), 0),
                        object_->CreaseLimit());
    EXPECT_EQ((edge.flags & EdgeCrease) != 0, c.crease) << c.dot;
    EXPECT_EQ(edge.flags & EdgeSource, c.crease ? 0u : EdgeSource);
  }
}

// Two triangles on the edge 1-2, polygons 0 and 1; point 4 lies on the border of the mesh.
class NeighbourEdgeTest : public EdgeFlagsTest {
 protected:
  void SetUp() override {
    EdgeFlagsTest::SetUp();
    const std::int32_t polygons[] = {0, 1, 2, 2, 2, 1, 3, 3};
    ASSERT_TRUE(adjacency_.Build(5, polygons, 2));
  }
  // The polygon across edge a-b of polygon 0, as the building loop looks it up.
  std::int32_t Across(std::int32_t a, std::int32_t b) const {
    return NeighbourAcrossEdge(0, adjacency_, a, b);
  }
  HostAdjacency adjacency_;
};

TEST_F(NeighbourEdgeTest, HardEdgesBetweenNearlyCoplanarNeighboursMergeAboveTheLimit) {
  struct Case {
    int merge;
    double dot;
    bool hard;
  } cases[] = {{1, 0.985, true}, {1, 0.9851, false}, {0, 0.9999, true}};
  for (const Case& c : cases) {
    style().mergeCoplanar = c.merge;
    const Stack<DVector> normals =
        Normals({DVector(1, 0, 0), DVector(c.dot, std::sqrt(1 - c.dot * c.dot), 0)});
    BSPEdge edge;
    object_->MarkHardEdge(Across(1, 2), 0, normals, edge);
    EXPECT_EQ((edge.flags & EdgeHard) != 0, c.hard) << c.merge << " " << c.dot;
  }
}

TEST_F(NeighbourEdgeTest, BorderEdgeIsHardAndKeepsItsCreaseFlag) {
  style().mergeCoplanar = 1;
  style().creaseAngle = 0.1f;
  const Stack<DVector> normals = Normals({DVector(1, 0, 0), DVector(0, 1, 0)});
  for (std::uint32_t before : {0u, EdgeCrease}) {
    BSPEdge edge;
    edge.flags = before;
    object_->MarkCreaseEdge(Across(0, 1), 0, normals, object_->CreaseLimit(), edge);
    object_->MarkHardEdge(Across(0, 1), 0, normals, edge);
    EXPECT_EQ(edge.flags, before | EdgeHard);
  }
  // Across the shared edge the right-angled neighbour makes a crease.
  BSPEdge shared;
  object_->MarkCreaseEdge(Across(1, 2), 0, normals, object_->CreaseLimit(), shared);
  EXPECT_EQ(shared.flags, EdgeCrease);
}

// A unit quad with Q3 lifted by h: a fold along either diagonal.
BSPPolygon LiftedQuad(double h) {
  BSPPolygon q = PolygonThrough({Pt(0, 0, 0), Pt(1, 0, 0), Pt(1, 1, 0), Pt(0, 1, h)});
  q.corners = PolygonCorners{0, 1, 2, 3};
  q.index = 4;
  q.colour.r = 9;
  return q;
}

TEST_F(EdgeFlagsTest, QuadPlanarityThreshold) {
  const Stack<DVector> normals;
  struct Case {
    double h;
    bool split;
  } cases[] = {{0.0, false}, {6e-11, false}, {1e-9, true}, {0.5, true}};
  for (const Case& c : cases) {
    const BSPPolygon q = LiftedQuad(c.h);
    const double error = q.PlanarityError(q.plane);
    if (c.h > 0 && c.h < 1e-10) {
      ASSERT_LT(error, 1e-20);
    } else if (c.h > 0 && c.h < 1e-8) {
      ASSERT_GT(error, 1e-20);
    }
    BSPPolygon t1, t2;
    EXPECT_EQ(Triangulate(q, t1, t2, normals), c.split ? 1 : 0)
        << c.h << " error " << error;
  }
}

void ExpectTriangle(const BSPPolygon& t, std::vector<Point4> corners, PolygonCorners ids) {
  ASSERT_EQ(t.edges.count, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t.edges.data[k].from.x, corners[k].x) << k;
    EXPECT_EQ(t.edges.data[k].from.y, corners[k].y) << k;
    EXPECT_EQ(t.edges.data[k].from.z, corners[k].z) << k;
  }
  EXPECT_EQ(t.corners.a, ids.a);
  EXPECT_EQ(t.corners.b, ids.b);
  EXPECT_EQ(t.corners.c, ids.c);
  EXPECT_EQ(t.corners.d, ids.d);
  EXPECT_EQ(t.index, 4);
  EXPECT_EQ(t.colour.r, 9);
  EXPECT_EQ(t.edges.data[1].flags, 0u);  // the new diagonal
  EXPECT_EQ(t.edges.data[0].flags, EdgeSource);
}

TEST_F(EdgeFlagsTest, QuadWithoutNeighboursSplitsAlongQ1Q3) {
  const Stack<DVector> normals;
  const BSPPolygon q = LiftedQuad(0.5);
  BSPPolygon t1, t2;
  ASSERT_EQ(Triangulate(q, t1, t2, normals), 1);
  ExpectTriangle(t1, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0.5)}, PolygonCorners{0, 1, 3, 3});
  ExpectTriangle(t2, {Pt(1, 1, 0), Pt(0, 1, 0.5), Pt(1, 0, 0)}, PolygonCorners{2, 3, 1, 1});
}

// The quad is polygon 0 with a neighbour on each edge whose normal follows the fold along Q0-Q2
// (or along Q1-Q3): the split agrees with the neighbours.
TEST_F(EdgeFlagsTest, DiagonalFollowsTheNeighbours) {
  const std::int32_t mesh[] = {0, 1, 2, 3, 1, 0, 4, 4, 2, 1, 5, 5, 3, 2, 6, 6, 0, 3, 7, 7};
  HostAdjacency adjacency;
  ASSERT_TRUE(adjacency.Build(8, mesh, 5));
  const std::int32_t across[4] = {
      NeighbourAcrossEdge(0, adjacency, 0, 1), NeighbourAcrossEdge(0, adjacency, 1, 2),
      NeighbourAcrossEdge(0, adjacency, 2, 3), NeighbourAcrossEdge(0, adjacency, 3, 0)};
  const BSPPolygon q = LiftedQuad(0.5);
  const DVector q0(0, 0, 0), q1(1, 0, 0), q2(1, 1, 0), q3(0, 1, 0.5);
  const DVector nA = Unit(Cross(Minus(q1, q0), Minus(q3, q0)));
  const DVector nB = Unit(Cross(Minus(q3, q2), Minus(q1, q2)));
  const DVector nC = Unit(Cross(Minus(q2, q1), Minus(q0, q1)));
  const DVector nD = Unit(Cross(Minus(q0, q3), Minus(q2, q3)));
  struct Case {
    std::vector<DVector> normals;  // of the quad and its neighbours across edges 0 to 3
    PolygonCorners t1;
  } cases[] = {
      {{DVector(), nC, nC, nD, nD}, PolygonCorners{1, 2, 0, 0}},
      {{DVector(), nA, nB, nB, nA}, PolygonCorners{0, 1, 3, 3}},
  };
  for (const Case& c : cases) {
    const Stack<DVector> normals = Normals(c.normals);
    BSPPolygon t1, t2;
    ASSERT_EQ(Triangulate(q, t1, t2, normals, across), 1);
    EXPECT_EQ(t1.corners.a, c.t1.a);
    EXPECT_EQ(t1.corners.c, c.t1.c);
  }
}

TEST_F(EdgeFlagsTest, SharpFoldMarksTheDiagonalAsCrease) {
  const Stack<DVector> normals;
  style().creases = 1;
  struct Case {
    double h;
    std::uint32_t flags;
  } cases[] = {{2.0, EdgeCrease}, {0.01, 0u}};
  style().creaseAngle = 0.5f;
  for (const Case& c : cases) {
    const BSPPolygon q = LiftedQuad(c.h);
    BSPPolygon t1, t2;
    ASSERT_EQ(Triangulate(q, t1, t2, normals), 1);
    EXPECT_EQ(t1.edges.data[1].flags, c.flags) << c.h;
    EXPECT_EQ(t2.edges.data[1].flags, c.flags) << c.h;
  }
}

// Beam planes of a listed polygon: two triangles sharing the edge 1-2, both facing the eye.
class SharedEdgePlaneTest : public HostFixture {
 protected:
  // Two triangles facing the eye that share the edge p1 p2: first (p0, p1, p2), listed before
  // second (p2, p1, p3), with their corners and adjacency as the builder makes them.
  void ShareAnEdge(const BSPView& view, const Point4& p0, const Point4& p1, const Point4& p2,
                   const Point4& p3) {
    first = PolygonThrough({p0, p1, p2});
    first.corners = PolygonCorners{0, 1, 2, 2};
    second = PolygonThrough({p2, p1, p3});
    second.corners = PolygonCorners{2, 1, 3, 3};
    ASSERT_EQ(view.IsEyeInFront(first.plane), 1);
    ASSERT_EQ(view.IsEyeInFront(second.plane), 1);
    list.Push(&first);
    list.Push(&second);
    const std::int32_t table[] = {0, 1, 2, 2, 2, 1, 3, 3};
    ASSERT_TRUE(adjacency.Build(4, table, 2));
  }
  BSPPolygon first, second;
  Stack<BSPPolygon*> list;
  HostAdjacency adjacency;
};

TEST_F(SharedEdgePlaneTest, LaterPolygonTakesTheNegatedPlaneOfItsEarlierNeighbour) {
  TestScene scene(CameraScene("", "", "[0.31, -0.23, -1.7]"));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  ASSERT_NO_FATAL_FAILURE(ShareAnEdge(view, Pt(-1.1, -0.9, 10), Pt(-1.3, 0.7, 10.2),
                                      Pt(0.9, -1.1, 9.7), Pt(1.2, 1.05, 11)));

  first.ComputeEdgePlanes(&view, adjacency, 0, list);
  // The first polygon keeps its own planes.
  Point4 own;
  ASSERT_TRUE(view.EdgePlane(first.edges.data[1], first.centre, own));
  const Point4 P = first.edges.data[1].beamPlane;
  EXPECT_EQ(P.x, own.x);
  EXPECT_EQ(P.w, own.w);
  // Whatever plane the earlier neighbour holds for the shared edge is taken over exactly, turned
  // to agree with the second polygon's own (which points the other way round the edge).
  const Point4 tilted = Point4::Make(P.x, P.y + 1e-3, P.z, P.w + 1e-3);
  struct Case {
    Point4 stored, expected;
  } cases[] = {{tilted, Negated(tilted)}, {Negated(tilted), Negated(tilted)}};
  for (const Case& c : cases) {
    first.edges.data[1].beamPlane = c.stored;
    second.ComputeEdgePlanes(&view, adjacency, 1, list);
    const Point4 Q = second.edges.data[0].beamPlane;
    EXPECT_EQ(Q.x, c.expected.x);
    EXPECT_EQ(Q.y, c.expected.y);
    EXPECT_EQ(Q.z, c.expected.z);
    EXPECT_EQ(Q.w, c.expected.w);
  }
  // Its other edges have their own planes through the eye.
  ASSERT_TRUE(view.EdgePlane(second.edges.data[1], second.centre, own));
  EXPECT_EQ(second.edges.data[1].beamPlane.x, own.x);
}

// The shared edge lies in the plane y = 0 through the eye, so its own plane's normal is (0, 1, 0)
// or its negation exactly: a stored plane whose normal lies at right angles to it agrees with
// own exactly as well as its negation does, and that tie takes the negation.
TEST_F(SharedEdgePlaneTest, AStoredPlaneAtRightAnglesToItsOwnTiesAndTakesTheNegation) {
  TestScene scene(CameraScene(""));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  ASSERT_NO_FATAL_FAILURE(
      ShareAnEdge(view, Pt(0, -1, 10), Pt(-1, 0, 10), Pt(1, 0, 10), Pt(0, 1, 10)));
  first.ComputeEdgePlanes(&view, adjacency, 0, list);
  Point4 own;
  ASSERT_TRUE(view.EdgePlane(second.edges.data[0], second.centre, own));
  ASSERT_EQ(own.x, 0.0);
  ASSERT_EQ(own.z, 0.0);
  for (const Point4& stored : {Point4::Make(0, 0, 1, -10), Point4::Make(1, 0, 0, 0)}) {
    first.edges.data[1].beamPlane = stored;
    second.ComputeEdgePlanes(&view, adjacency, 1, list);
    const Point4 Q = second.edges.data[0].beamPlane, expected = Negated(stored);
    EXPECT_EQ(Q.x, expected.x);
    EXPECT_EQ(Q.y, expected.y);
    EXPECT_EQ(Q.z, expected.z);
    EXPECT_EQ(Q.w, expected.w);
  }
}

TEST_F(SharedEdgePlaneTest, PolygonTurnedAwayIsFlippedFirst) {
  TestScene scene(CameraScene(""));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  BSPPolygon away = PolygonThrough({Pt(-1, -1, 10), Pt(1, -1, 10), Pt(-1, 1, 10)});
  away.corners = PolygonCorners{0, 1, 2, 2};
  ASSERT_EQ(view.IsEyeInFront(away.plane), 0);
  Stack<BSPPolygon*> list;
  list.Push(&away);
  HostAdjacency none;
  away.ComputeEdgePlanes(&view, none, 0, list);
  EXPECT_EQ(away.flipped, 1);
  EXPECT_EQ(view.IsEyeInFront(away.plane), 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(PlaneValue(away.edges.data[k].beamPlane, away.centre), 0) << k;
  }
}

}  // namespace
