// A host polygon found clearly turned away is never made. That is only sound when every plane
// its listing could give it turns away as well; these tests hold the finding to the planes of
// real polygons, on polygons near edge-on where rounding decides.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bsp/BSPView.h"
#include "bsp/TurnedAway.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"

namespace {

class TurnedAwayTest : public HostFixture {};

BSPEdge Edge(const Point4& from, const Point4& to) {
  BSPEdge e;
  e.from = from;
  e.to = to;
  return e;
}

BSPPolygon Triangle(const Point4& a, const Point4& b, const Point4& c) {
  return BSPPolygon::FromTriangle(Edge(a, b), Edge(b, c), Edge(c, a), nullptr, 0, RGBA());
}

// Whether any plane the listing may give the polygon with these corners lets the eye see it: the
// polygon's own plane (a triangle, or a quad kept whole), and the planes of the triangles on
// both diagonals of a quad.
bool AnyPlaneFacesTheEye(const std::vector<Point4>& q, const BSPView& view) {
  if (q.size() == 3) return view.IsEyeInFront(Triangle(q[0], q[1], q[2]).plane) != 0;
  const BSPPolygon quad = BSPPolygon::FromQuad(Edge(q[0], q[1]), Edge(q[1], q[2]), Edge(q[2], q[3]),
                                               Edge(q[3], q[0]), nullptr, 0, RGBA());
  if (view.IsEyeInFront(quad.plane)) return true;
  for (int k = 0; k < 4; ++k) {
    if (view.IsEyeInFront(Triangle(q[k], q[(k + 1) % 4], q[(k + 3) % 4]).plane)) return true;
  }
  return false;
}

bool Finding(const std::vector<Point4>& q, const Point4& eye) {
  const std::int32_t ids[4] = {0, 1, 2, q.size() == 3 ? 2 : 3};
  return IsClearlyTurnedAway(q.data(), PolygonCorners{ids[0], ids[1], ids[2], ids[3]}, eye);
}

// Corners on small integers in a plane through the eye, one of them nudged off it by a few units
// in the last place: the eye lies as close to the polygon's plane as the points allow, and the
// planes' own rounding decides which way they face.
std::vector<Point4> NudgedThroughTheEye(std::mt19937& random, int count, BSPView& view) {
  std::uniform_int_distribution<int> small(-9, 9), ulps(-4, 4), axis(0, 2);
  const DVector a(small(random), small(random), small(random));
  const DVector b(small(random), small(random), small(random));
  view.eye = Pt(small(random), small(random), small(random));
  std::vector<Point4> q;
  const int weights[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 2}};
  for (int k = 0; k < count; ++k) {
    const int i = weights[k][0], j = weights[k][1];
    q.push_back(Pt(view.eye.x + i * a.x + j * b.x, view.eye.y + i * a.y + j * b.y,
                   view.eye.z + i * a.z + j * b.z));
  }
  double* nudged = axis(random) == 0 ? &q[1].x : (axis(random) == 1 ? &q[1].y : &q[1].z);
  for (int n = ulps(random); n != 0; n += n > 0 ? -1 : 1)
    *nudged = std::nextafter(*nudged, n > 0 ? 1e300 : -1e300);
  return q;
}

struct TurnedAwayCase {
  const char* name;
  std::vector<Point4> corners;
  bool clearlyAway;
};

// The eye at the origin; the corners wound counter-clockwise seen from +z face an eye above them.
TEST_F(TurnedAwayTest, OnlyPolygonsWellBehindTheEyeAreFound) {
  const TurnedAwayCase cases[] = {
      {"triangle facing the eye", {Pt(0, 0, -5), Pt(1, 0, -5), Pt(0, 1, -5)}, false},
      {"triangle turned away", {Pt(0, 0, -5), Pt(0, 1, -5), Pt(1, 0, -5)}, true},
      {"quad turned away", {Pt(0, 0, -5), Pt(0, 1, -5), Pt(1, 1, -5), Pt(1, 0, -5)}, true},
      {"quad facing the eye", {Pt(0, 0, -5), Pt(1, 0, -5), Pt(1, 1, -5), Pt(0, 1, -5)}, false},
      {"triangle edge-on", {Pt(0, 0, 0), Pt(1, 1, 0), Pt(2, 0, 0)}, false},
      {"triangle just behind", {Pt(1, 0, -1e-6), Pt(1, 1, -1e-6), Pt(2, 0, -1e-6)}, false},
      {"sliver turned away", {Pt(0, 0, -5), Pt(0, 1e-5, -5), Pt(100, 0, -5)}, false},
      {"tiny against its coordinates",
       {Pt(1e9, 0, -5e8), Pt(1e9, 1e2, -5e8), Pt(1e9 + 1e2, 0, -5e8)},
       false},
      {"quad twisted far out of its plane",
       {Pt(0, 0, -5), Pt(0, 1, -4), Pt(1, 1, -5), Pt(1, 0, -4)},
       false},
      {"quad with one corner facing the eye",
       {Pt(0, 0, -5), Pt(0, 1, -5), Pt(1, 1, -5), Pt(0.5, 0.5, -5)},
       false},
  };
  const Point4 eye = Pt(0, 0, 0);
  for (const TurnedAwayCase& c : cases) EXPECT_EQ(Finding(c.corners, eye), c.clearlyAway) << c.name;
}

// Triangles and quads around a plane through a point near the eye, at distances from the eye's
// plane down to rounding level, wound either way, some twisted, some of them slivers, and a
// quarter of them nudged off a plane through the eye: whatever is found turned away has no plane
// that faces the eye. Enough of them are found for the test to mean something.
TEST_F(TurnedAwayTest, NothingFoundHasAPlaneFacingTheEye) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1), spread(0.01, 20), exponent(-17, 0);
  std::uniform_int_distribution<int> corners(3, 4), coin(0, 1);
  BSPView view(100, 100, nullptr);
  int found = 0;
  for (int i = 0; i < 40000; ++i) {
    const double size = std::pow(10.0, 3 * unit(random));
    view.eye = Pt(size * unit(random), size * unit(random), size * unit(random));
    // A plane at a distance from the eye, and a polygon lying in it about a point of it.
    const DVector n = Normalize(DVector(unit(random), unit(random), unit(random)));
    const double offset = size * std::pow(10.0, exponent(random)) * (coin(random) ? 1 : -1);
    DVector s = Normalize(DVector(unit(random), unit(random), unit(random)));
    s = Normalize(DVector(n.y * s.z - n.z * s.y, n.z * s.x - n.x * s.z, n.x * s.y - n.y * s.x));
    const DVector t(n.y * s.z - n.z * s.y, n.z * s.x - n.x * s.z, n.x * s.y - n.y * s.x);
    const double reach = size * spread(random);
    const DVector centre(view.eye.x + reach * s.x * unit(random) - offset * n.x,
                         view.eye.y + reach * s.y * unit(random) - offset * n.y,
                         view.eye.z + reach * s.z * unit(random) - offset * n.z);
    const int count = corners(random);
    const double width = size * spread(random) * (coin(random) ? 1.0 : 1e-4);
    const double twist = coin(random) ? 0.0 : size * std::pow(10.0, exponent(random));
    std::vector<Point4> q;
    for (int k = 0; k < count; ++k) {
      const double angle = 2 * 3.141592653589793 * (k + 0.2 * unit(random)) / count;
      const double a = width * std::cos(angle), b = size * std::sin(angle);
      const double lift = k % 2 ? twist : -twist;
      q.push_back(Pt(centre.x + a * s.x + b * t.x + lift * n.x,
                     centre.y + a * s.y + b * t.y + lift * n.y,
                     centre.z + a * s.z + b * t.z + lift * n.z));
    }
    if (coin(random)) std::swap(q[1], q[q.size() - 1]);
    if (i % 4 == 0) q = NudgedThroughTheEye(random, count, view);
    if (!Finding(q, view.eye)) continue;
    ++found;
    ASSERT_FALSE(AnyPlaneFacesTheEye(q, view)) << "case " << i;
  }
  EXPECT_GT(found, 4000);
}

}  // namespace
