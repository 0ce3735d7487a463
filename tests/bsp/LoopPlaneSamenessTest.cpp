// The planes of edge loops are computed straight from the edges, with no polygon made for them.
// These tests hold them to the plain procedure, a finished polygon's plane and, for a triangle,
// the best of its seven candidates, on random triangles, quads and pentagons, thin ones and
// exactly planar ones among them, and on the edge planes through the eye.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bsp/BSPView.h"
#include "plugin/ExportSettings.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

Point4 PlaneThrough(const DVector& n, const DVector& p) {
  return Point4::Make(n.x, n.y, n.z, -Dot(n, p));
}

// The plain procedure for a triangle polygon whose centre is already known.
Point4 PlainTrianglePlane(const BSPPolygon& t) {
  const DVector p0 = XYZ(t.edges.data[0].from), p1 = XYZ(t.edges.data[1].from),
                p2 = XYZ(t.edges.data[2].from);
  const Point4 candidates[7] = {
      PlaneThrough(Unit(Cross(Minus(p2, p1), Minus(p0, p1))), p1),
      PlaneThrough(Unit(Cross(Unit(Minus(p2, p1)), Unit(Minus(p0, p1)))), p1),
      PlaneThrough(Unit(Cross(Minus(p1, p0), Minus(p2, p0))), p0),
      PlaneThrough(Unit(Cross(Unit(Minus(p1, p0)), Unit(Minus(p2, p0)))), p0),
      PlaneThrough(Unit(Cross(Minus(p0, p2), Minus(p1, p2))), p2),
      PlaneThrough(Unit(Cross(Unit(Minus(p0, p2)), Unit(Minus(p1, p2)))), p2),
      PlaneThrough(XYZ(t.NewellNormal()), XYZ(t.centre)),
  };
  int best = -1;
  double bestError = 0.0;
  for (int k = 0; k < 7; ++k) {
    const double error = t.PlanarityError(candidates[k]);
    if (error == 0.0) return candidates[k];
    if (best < 0 || error < bestError) {
      best = k;
      bestError = error;
    }
  }
  return candidates[best];
}

bool SamePoint(const Point4& a, const Point4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

BSPEdge Edge(const Point4& from, const Point4& to) {
  BSPEdge e;
  e.from = from;
  e.to = to;
  return e;
}

// Random corners: most of them anywhere, some on a coarse grid (so that exact fits occur), some
// of a long thin triangle.
std::vector<Point4> RandomCorners(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> any(-50, 50), tiny(-1e-6, 1e-6);
  std::uniform_int_distribution<int> grid(-4, 4), kind(0, 2);
  std::vector<Point4> corners;
  const int k = kind(random);
  for (int i = 0; i < n; ++i) {
    if (k == 0) corners.push_back(Pt(any(random), any(random), any(random)));
    if (k == 1) corners.push_back(Pt(grid(random), grid(random), grid(random)));
    if (k == 2) corners.push_back(Pt(i * 10.0 + tiny(random), 3 + tiny(random), 7 + i * tiny(random)));
  }
  return corners;
}

class LoopPlaneSameness : public HostFixture {};

TEST_F(LoopPlaneSameness, PlaneOfLoopMatchesTheFinishedPolygon) {
  std::mt19937 random(21);
  int exactFits = 0;
  for (int round = 0; round < 3000; ++round) {
    const int n = 3 + round % 3;  // triangles, quads and pentagons
    const std::vector<Point4> corners = RandomCorners(random, n);
    std::vector<BSPEdge> loop;
    for (int k = 0; k < n; ++k) loop.push_back(Edge(corners[k], corners[(k + 1) % n]));
    const BSPPolygon finished = PolygonThrough(corners);
    SCOPED_TRACE(round);
    EXPECT_TRUE(SamePoint(BSPPolygon::PlaneOfLoop(loop.data(), n), finished.plane));
    if (n == 3) {
      const Point4 plain = PlainTrianglePlane(finished);
      EXPECT_TRUE(SamePoint(finished.plane, plain));
      if (finished.PlanarityError(plain) == 0.0) ++exactFits;
    }
  }
  EXPECT_GT(exactFits, 10);  // the early end of the search was taken
}

// The edge plane is the plane of the triangle edge, eye as a finished polygon has it.
TEST_F(LoopPlaneSameness, EdgePlaneMatchesTheTriangleThroughTheEye) {
  TestScene scene(CameraScene("", "", "[1, -2, 0.5]"));
  ExportSettings settings;
  settings.SetDefaults();
  BSPView view(100, 100, &settings);
  view.SetCamera(scene.Object("Cam"));
  std::mt19937 random(22);
  for (int round = 0; round < 2000; ++round) {
    const std::vector<Point4> ends = RandomCorners(random, 2);
    BSPEdge edge = Edge(ends[0], ends[1]);
    // Only an edge whose line misses the eye has the triangle's plane.
    const DVector f = XYZ(ends[0]);
    const DVector off = PerpendicularToLine(f, Minus(XYZ(view.eye), f), XYZ(ends[1]));
    if (!(std::sqrt(Dot(off, off)) > 1e-7)) continue;
    Point4 got;
    ASSERT_TRUE(view.EdgePlane(edge, Pt(0, 0, 9), got));
    const BSPPolygon triangle = PolygonThrough({ends[0], ends[1], view.eye});
    SCOPED_TRACE(round);
    EXPECT_TRUE(SamePoint(got, PlainTrianglePlane(triangle)));
  }
}

}  // namespace
