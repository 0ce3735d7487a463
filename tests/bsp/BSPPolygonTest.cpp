/*
 * Tests for polygons and their edges in the BSP code: reversing an edge, the centre, radius,
 * bounding box and plane a polygon derives from its edges, classifying it against a plane,
 * flipping it, marking edges that lie in a plane, finding an edge by its corner indices, what
 * copies and moves carry over, the two constructors, and the lookup of the polygon across a mesh
 * edge. Loop and Polygon build every test polygon from a list of corners. Each edge k gets beam
 * plane w = k + 1, so later checks can tell edges apart by that w alone. Polygon also recomputes
 * the plane, since FromEdges would keep the parent's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "bsp/BSPPolygon.h"
#include "host/HostAdjacency.h"
#include "tests/support/HostFixture.h"

namespace {

// A homogeneous point with w 1.
Point4 P(double x, double y, double z) { return Point4::Make(x, y, z, 1); }

// A closed loop of edges through the points, each edge with its own flag word and beam plane.
Stack<BSPEdge> Loop(const std::vector<Point4>& corners) {
  Stack<BSPEdge> edges;
  for (size_t k = 0; k < corners.size(); ++k) {
    BSPEdge e;
    e.from = corners[k];
    // The modulo closes the loop: the last edge runs back to the first corner.
    e.to = corners[(k + 1) % corners.size()];
    // The conditional binds looser than |, so even edges get EdgeCrease | EdgeHard and odd ones
    // EdgeSource, letting Flip tests see the flags move with the edges.
    e.flags = k % 2 ? EdgeSource : EdgeCrease | EdgeHard;
    e.beamPlane = Point4::Make(0, 0, 1, static_cast<double>(k + 1));
    edges.Push(e);
  }
  return edges;
}

BSPPolygon Polygon(const std::vector<Point4>& corners) {
  // A default parent, needed only because FromEdges copies its fields.
  BSPPolygon parent;
  BSPPolygon p = BSPPolygon::FromEdges(Loop(corners), parent);
  p.CalcPlane();  // FromEdges takes the parent's plane; these tests want the polygon's own
  return p;
}

void ExpectPlane(const Point4& p, double a, double b, double c, double d) {
  EXPECT_NEAR(p.x, a, 1e-12);
  EXPECT_NEAR(p.y, b, 1e-12);
  EXPECT_NEAR(p.z, c, 1e-12);
  EXPECT_NEAR(p.w, d, 1e-12);
}

class BSPPolygonTest : public HostFixture {};

TEST_F(BSPPolygonTest, EdgeFlipTurnsTheEdgeAndItsBeamPlaneAndKeepsTheFlags) {
  BSPEdge e;
  // A default edge starts with no flags and a zero beam plane.
  EXPECT_EQ(e.flags, 0u);
  EXPECT_EQ(e.beamPlane.w, 0.0);
  e.from = P(1, 2, 3);
  e.to = P(4, 5, 6);
  e.flags = EdgeCut;
  e.beamPlane = Point4::Make(0, 1, 0, -2);
  e.Flip();
  EXPECT_EQ(e.from.x, 4);
  EXPECT_EQ(e.to.x, 1);
  EXPECT_EQ(e.flags, EdgeCut);
  // The beam plane is negated along with the direction, so its sides keep their sense relative to
  // the edge.
  ExpectPlane(e.beamPlane, 0, -1, 0, 2);
  const LineSegment s = e.ToLineSegment();
  EXPECT_EQ(s.a.z, 6);
  EXPECT_EQ(s.b.z, 3);
}

TEST_F(BSPPolygonTest, GeometryOfASquare) {
  const BSPPolygon p = Polygon({P(-1, -1, 2), P(1, -1, 2), P(1, 1, 2), P(-1, 1, 2)});
  EXPECT_EQ(p.centre.x, 0);
  EXPECT_EQ(p.centre.z, 2);
  EXPECT_EQ(p.centre.w, 1);
  // The distance from the centre (0, 0, 2) to any corner, for example (1, 1, 2).
  EXPECT_DOUBLE_EQ(p.radius, std::sqrt(2.0));
  EXPECT_EQ(p.bboxValid, 1);
  EXPECT_EQ(p.bboxMin.x, -1);
  EXPECT_EQ(p.bboxMin.y, -1);
  EXPECT_EQ(p.bboxMin.z, 2);
  EXPECT_EQ(p.bboxMax.x, 1);
  EXPECT_EQ(p.bboxMax.y, 1);
  EXPECT_EQ(p.bboxMax.z, 2);
  ExpectPlane(p.plane, 0, 0, 1, -2);  // counter-clockwise seen from +z faces +z
  EXPECT_EQ(p.PlanarityError(p.plane), 0.0);
}

TEST_F(BSPPolygonTest, APolygonWithoutEdges) {
  BSPPolygon p;
  // With no edges, Finish leaves the bounding box at its ±9e18 sentinels and marks it invalid, and
  // the radius and plane stay zero.
  p.Finish();
  EXPECT_EQ(p.centre.x, 0);
  EXPECT_EQ(p.centre.w, 1);
  EXPECT_EQ(p.radius, 0);
  EXPECT_EQ(p.bboxValid, 0);
  EXPECT_EQ(p.bboxMin.x, 9e18);
  EXPECT_EQ(p.bboxMax.z, -9e18);
  ExpectPlane(p.plane, 0, 0, 0, 0);
  EXPECT_EQ(p.index, -1);
  EXPECT_EQ(p.colour.a, 255);
}

TEST_F(BSPPolygonTest, AQuadTakesItsNormalFromTheDiagonalsAndItsPlaneThroughTheCentre) {
  // The diagonals (1, 1, 1) and (-1, 1, 0) cross to (-1, -1, 2), of length √6. Through the centre
  // (0.5, 0.5, 0.25) this gives d = 0.5 / √6.
  const BSPPolygon p = Polygon({P(0, 0, 0), P(1, 0, 0), P(1, 1, 1), P(0, 1, 0)});  // not planar
  const double r = 1 / std::sqrt(6.0);
  ExpectPlane(p.plane, -r, -r, 2 * r, 0.5 * r);
  EXPECT_GT(p.PlanarityError(p.plane), 0.0);
}

// Six points on a unit circle in the plane y = 3, so the plane is 0, -1, 0, 3 and -y + 3 vanishes
// on every corner.
TEST_F(BSPPolygonTest, ManyCornersTakeNewellsNormal) {
  std::vector<Point4> corners;
  for (int k = 0; k < 6; ++k)
    corners.push_back(P(std::cos(k * M_PI / 3), 3, std::sin(k * M_PI / 3)));
  // Counter-clockwise in x-z seen from -y.
  ExpectPlane(Polygon(corners).plane, 0, -1, 0, 3);
}

TEST_F(BSPPolygonTest, ACollinearTriangleGetsTheZeroPlane) {
  // Repeated corners collapse to zero area, just as collinear ones do.
  ExpectPlane(Polygon({P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)}).plane, 0, 0, 0, 0);
  ExpectPlane(Polygon({P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(0, 0, 0)}).plane, 0, 0, 0, 0);
}

// A triangle's plane is the first of its seven candidates that fits the corners exactly, else
// the one that fits best (the earlier on a tie). Rounding makes them differ on thin triangles.
TEST_F(BSPPolygonTest, ATriangleTakesTheBestOfItsSevenCandidatePlanes) {
  // These lambdas rebuild the six corner-based candidates independently. The seventh candidate is
  // Newell's normal through the centre, checked at the end of the loop.
  auto sub = [](const Point4& a, const Point4& b) { return DVector(a.x - b.x, a.y - b.y, a.z - b.z); };
  auto cross = [](DVector a, DVector b) {
    return DVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  };
  auto unit = [](DVector v) { return v / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
  auto through = [](DVector n, const Point4& q) {
    return Point4::Make(n.x, n.y, n.z, -(n.x * q.x + n.y * q.y + n.z * q.z));
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(-100, 100);
  int notFirst = 0;
  for (int round = 0; round < 400; ++round) {
    const Point4 p0 = P(u(random), u(random), u(random));
    // p1 lies within 1e-3 of p0 in x, which gives thin triangles whose candidates differ by
    // rounding.
    const Point4 p1 = P(p0.x + u(random) * 1e-3, p0.y + u(random), p0.z + u(random));
    const Point4 p2 = P(u(random), u(random), u(random));
    const BSPPolygon t = Polygon({p0, p1, p2});
    const Point4 candidates[6] = {
        through(unit(cross(sub(p2, p1), sub(p0, p1))), p1),
        through(unit(cross(unit(sub(p2, p1)), unit(sub(p0, p1)))), p1),
        through(unit(cross(sub(p1, p0), sub(p2, p0))), p0),
        through(unit(cross(unit(sub(p1, p0)), unit(sub(p2, p0)))), p0),
        through(unit(cross(sub(p0, p2), sub(p1, p2))), p2),
        through(unit(cross(unit(sub(p0, p2)), unit(sub(p1, p2)))), p2),
    };
    int best = -1;
    double bestError = 0;
    // The search stops at the first candidate with zero error. The strict < keeps the earlier
    // candidate on a tie.
    for (int k = 0; k < 6 && !(best >= 0 && bestError == 0); ++k) {
      const double e = t.PlanarityError(candidates[k]);
      if (best < 0 || e < bestError) best = k, bestError = e;
    }
    const Point4 newell = t.NewellNormal();
    const Point4 last = through(DVector(newell.x, newell.y, newell.z), t.centre);
    // When Newell's plane beats all six, the triangle takes that plane, so there is nothing to
    // compare.
    if (bestError != 0 && t.PlanarityError(last) < bestError) continue;  // Newell's won
    if (best > 0) ++notFirst;
    // Exact equality with the chosen candidate, checked on x and w.
    EXPECT_EQ(t.plane.x, candidates[best].x) << round;
    EXPECT_EQ(t.plane.w, candidates[best].w) << round;
  }
  EXPECT_GT(notFirst, 10);  // the rounds did reach past the first candidate
}

TEST_F(BSPPolygonTest, ClassifyUsesTheBoundingSphereThenTheCornersWithEps) {
  const BSPPolygon square = Polygon({P(-1, -1, 0), P(1, -1, 0), P(1, 1, 0), P(-1, 1, 0)});
  const double r2 = std::sqrt(2.0);
  // Expected results: 2 straddles, 1 in front, -1 behind, 0 in the plane. The square's sphere has
  // radius √2 ≈ 1.414, so w = 1.5 puts the sphere wholly in front and w = -2 wholly behind.
  const struct {
    Point4 plane;
    double eps;
    int expected;
  } rows[] = {
      {Point4::Make(1, 0, 0, 0), 1e-4, 2},      // through the middle
      {Point4::Make(1, 0, 0, -2), 1e-4, -1},    // the sphere lies behind
      {Point4::Make(1, 0, 0, 1.5), 1e-4, 1},    // the sphere lies in front
      {Point4::Make(0, 0, 1, 0), 1e-4, 0},      // in the plane
      {Point4::Make(0, 0, 1, -1e-5), 1e-4, 0},  // within eps
      {Point4::Make(0, 0, 1, -2e-4), 1e-4, -1},
      {Point4::Make(1, 0, 0, 0), 1.0, 0},       // corners at exactly +-eps lie in the plane
      {Point4::Make(1, 0, 0, 0), 0.999, 2},
      // The sphere just touches (s equals the radius): the corners decide, here all within eps.
      {Point4::Make(0, 0, 1, -r2), 2.0, 0},
      {Point4::Make(0, 0, 1, r2), 2.0, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(square.Classify(r.plane, r.eps), r.expected)
        << r.plane.x << " " << r.plane.z << " " << r.plane.w << " eps " << r.eps;
}

TEST_F(BSPPolygonTest, FlipReversesEverythingAndTwiceRestoresIt) {
  const struct {
    // A triangle repeats its third corner as d. Flipping keeps a and reverses the rest, so {4, 5,
    // 6, 6} becomes {4, 6, 5, 5}.
    std::vector<Point4> points;
    PolygonCorners corners, flipped;
  } rows[] = {
      {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, {4, 5, 6, 7}, {4, 7, 6, 5}},
      {{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}, {4, 5, 6, 6}, {4, 6, 5, 5}},
  };
  for (const auto& r : rows) {
    BSPPolygon p = Polygon(r.points);
    p.corners = r.corners;
    // Copied before flipping, so the results can be compared with it.
    const BSPPolygon original(p);
    p.Flip();
    EXPECT_EQ(p.flipped, 1);
    ExpectPlane(p.plane, -original.plane.x, -original.plane.y, -original.plane.z, -original.plane.w);
    EXPECT_EQ(p.corners.b, r.flipped.b);
    EXPECT_EQ(p.corners.c, r.flipped.c);
    EXPECT_EQ(p.corners.d, r.flipped.d);
    const int n = p.edges.count;
    // Edge 0 runs from corner a to the old last corner; each edge is an old one turned round.
    EXPECT_EQ(p.edges.data[0].from.x, original.edges.data[0].from.x);
    EXPECT_EQ(p.edges.data[0].to.y, original.edges.data[n - 1].from.y);
    for (int k = 0; k < n; ++k) {
      // After flipping, edge k is old edge n - 1 - k turned round. Its flags stay, and its beam
      // plane is negated.
      const BSPEdge& old = original.edges.data[n - 1 - k];
      EXPECT_EQ(p.edges.data[k].flags, old.flags);
      EXPECT_EQ(p.edges.data[k].beamPlane.w, -old.beamPlane.w);
    }
    p.Flip();
    EXPECT_EQ(p.flipped, 0);
    ExpectPlane(p.plane, original.plane.x, original.plane.y, original.plane.z, original.plane.w);
    EXPECT_EQ(p.corners.b, r.corners.b);
    EXPECT_EQ(p.corners.d, r.corners.d);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(p.edges.data[k].from.x, original.edges.data[k].from.x);
      EXPECT_EQ(p.edges.data[k].to.y, original.edges.data[k].to.y);
      EXPECT_EQ(p.edges.data[k].flags, original.edges.data[k].flags);
      EXPECT_EQ(p.edges.data[k].beamPlane.w, original.edges.data[k].beamPlane.w);
    }
  }
}

TEST_F(BSPPolygonTest, MarkEdgesOnPlaneGivesTheEdgesInThePlaneThatPlaneOrItsNegation) {
  const Point4 plane = Point4::Make(0, 1, 0, 0);  // y = 0
  // Edge 0 lies in y = 0. Edge 3 starts 2e-4 off the plane, beyond eps 1e-4, and edges 1 and 2
  // rise to y = 1.
  const std::vector<Point4> corners = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 2e-4, 0)};
  const struct {
    int side;
    double edge0w;  // beam plane w of edge 0 (which lies in y = 0) afterwards
    double edge0y;
  } rows[] = {{-1, 0, 1}, {1, -0.0, -1}, {0, 1, 0}, {2, 1, 0}};
  for (const auto& r : rows) {
    BSPPolygon p = Polygon(corners);
    p.MarkEdgesOnPlane(plane, static_cast<std::int8_t>(r.side), 1e-4);
    EXPECT_EQ(p.edges.data[0].beamPlane.y, r.edge0y) << "side " << r.side;
    EXPECT_EQ(p.edges.data[0].beamPlane.w, r.edge0w) << "side " << r.side;
    // Edge 3 ends 2e-4 off the plane, edges 1 and 2 leave it: they keep their planes.
    for (int k = 1; k < 4; ++k) EXPECT_EQ(p.edges.data[k].beamPlane.w, k + 1.0) << k;
  }
}

TEST_F(BSPPolygonTest, EdgePlaneOfCornersFindsTheEdgeEitherWayRound) {
  BSPPolygon quad = Polygon({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
  // Edge k runs from corner index k to the next one, so 10-12 is a diagonal, not an edge.
  quad.corners = {10, 11, 12, 13};
  BSPPolygon triangle = Polygon({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)});
  // With d repeating c, the triangle's third edge runs 12 to 10, and its w is 3.
  triangle.corners = {10, 11, 12, 12};
  const struct {
    const BSPPolygon* polygon;
    int x, y;
    bool found;
    double w;  // the beam plane w of edge k is k + 1
  } rows[] = {
      {&quad, 10, 11, true, 1},      {&quad, 11, 10, true, 1},     {&quad, 12, 11, true, 2},
      {&quad, 12, 13, true, 3},      {&quad, 10, 13, true, 4},     {&quad, 10, 12, false, 0},
      {&triangle, 12, 10, true, 3},  {&triangle, 11, 12, true, 2}, {&triangle, 10, 14, false, 0},
  };
  for (const auto& r : rows) {
    Point4 out = Point4::Make(9, 9, 9, 9);
    EXPECT_EQ(r.polygon->EdgePlaneOfCorners(r.x, r.y, out), r.found) << r.x << " " << r.y;
    if (r.found) {
      EXPECT_EQ(out.w, r.w) << r.x << " " << r.y;
    }
  }
}

TEST_F(BSPPolygonTest, CopiesLeaveTheOccludersBehind) {
  BSPPolygon a = Polygon({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)});
  BSPPolygon other;
  // occluders holds plain pointers to other polygons.
  a.occluders.Push(&other);
  a.index = 7;
  // A copy takes every field but the occluders.
  const BSPPolygon copy(a);
  EXPECT_EQ(copy.occluders.count, 0);
  EXPECT_EQ(copy.index, 7);
  EXPECT_EQ(copy.edges.count, 3);

  BSPPolygon target;
  target.occluders.Push(&other);
  target.occluders.Push(&a);
  BSPPolygon b = Polygon({P(0, 0, 0), P(2, 0, 0), P(0, 2, 0), P(-1, -1, 0)});
  b.occluders.Push(&other);
  // Assign and copy assignment take the edges but leave the target's own occluders as they were.
  target.Assign(b);
  EXPECT_EQ(target.occluders.count, 2);
  EXPECT_EQ(target.edges.count, 4);
  target = a;
  EXPECT_EQ(target.occluders.count, 2);
  EXPECT_EQ(target.index, 7);

  Stack<BSPPolygon> list;
  list.Push(a);
  list.Push(b);
  EXPECT_EQ(list.data[0].occluders.count, 0);
  EXPECT_EQ(list.data[1].edges.count, 4);

  // A polygon on its way out hands its edges over, but its occluders no more than a copy does;
  // nor does growing the stack, which moves its elements.
  BSPPolygon moved(std::move(b));
  EXPECT_EQ(moved.occluders.count, 0);
  EXPECT_EQ(moved.edges.count, 4);
  EXPECT_EQ(b.edges.count, 0);
  target = std::move(moved);
  EXPECT_EQ(target.occluders.count, 2);
  EXPECT_EQ(target.edges.count, 4);
  BSPPolygon held = Polygon({P(0, 0, 0), P(3, 0, 0), P(0, 3, 0)});
  held.occluders.Push(&other);
  list.Push(std::move(held));
  list.data[2].occluders.Push(&other);
  // Ten pushes force the stack to grow. The moved elements lose the occluders that had been added
  // in place.
  for (int k = 0; k < 10; ++k) list.Push(BSPPolygon());
  EXPECT_EQ(list.data[2].occluders.count, 0);
  EXPECT_EQ(list.data[2].edges.count, 3);
  EXPECT_EQ(list.data[1].edges.count, 4);
  const BSPPolygon popped = [&] {
    while (list.count > 3) list.Pop();
    return list.Pop();
  }();
  EXPECT_EQ(popped.edges.count, 3);
  EXPECT_EQ(list.data[0].edges.count, 3);
}

TEST_F(BSPPolygonTest, ConstructorsTakeTheirFields) {
  const Stack<BSPEdge> tri = Loop({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)});
  RGBA red;
  red.r = 255;
  // FromTriangle reserves exactly three edges and computes the plane from them, here 0, 0, 1, 0
  // for a triangle counter-clockwise seen from +z.
  BSPPolygon t = BSPPolygon::FromTriangle(tri.data[0], tri.data[1], tri.data[2], nullptr, 3, red);
  EXPECT_EQ(t.index, 3);
  EXPECT_EQ(t.colour.r, 255);
  EXPECT_EQ(t.source, nullptr);
  EXPECT_EQ(t.edges.capacity, 3);
  ExpectPlane(t.plane, 0, 0, 1, 0);

  t.corners = {1, 2, 3, 3};
  t.flipped = 1;
  t.source = &t;
  t.plane = Point4::Make(0, 0, -1, 5);
  // FromEdges copies the corners, flipped flag, source and plane from the parent, but takes the
  // centre from its own edges: (0 + 0.5 + 0) / 3.
  const BSPPolygon part = BSPPolygon::FromEdges(Loop({P(0, 0, 0), P(0.5, 0, 0), P(0, 0.5, 0)}), t);
  ExpectPlane(part.plane, 0, 0, -1, 5);  // the parent's plane, not the computed one
  EXPECT_EQ(part.corners.c, 3);
  EXPECT_EQ(part.flipped, 1);
  EXPECT_EQ(part.source, &t);
  EXPECT_DOUBLE_EQ(part.centre.x, 0.5 / 3);
}

TEST_F(BSPPolygonTest, NeighbourAcrossEdgeIsTheOtherPolygonOnIt) {
  // Two triangles 0-1-2 and 2-1-3 sharing the edge 1-2, and a quad 3-1-4-5 on edge 1-3.
  const std::int32_t mesh[] = {0, 1, 2, 2, 2, 1, 3, 3, 3, 1, 4, 5};
  HostAdjacency adjacency;
  ASSERT_TRUE(adjacency.Build(6, mesh, 3));
  const struct {
    int own, a, b, expected;
  } rows[] = {
      {0, 1, 2, 1}, {1, 2, 1, 0}, {0, 0, 1, -1}, {1, 1, 3, 2}, {2, 3, 1, 1}, {2, 4, 5, -1},
      {7, 1, 2, 0},  // an index that is on neither side gets the first
  };
  for (const auto& r : rows)
    EXPECT_EQ(NeighbourAcrossEdge(r.own, adjacency, r.a, r.b), r.expected)
        << r.own << " " << r.a << "-" << r.b;
}

}  // namespace
