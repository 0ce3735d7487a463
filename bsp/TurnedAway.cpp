#include "bsp/TurnedAway.h"

#include <algorithm>
#include <cmath>

namespace {

// How far behind the eye must lie: the orientation volume of a corner's triangle and the eye,
// against the product of the corner's two edges and the eye's distance plus the coordinates'
// size. A triangle that passes has angles far from 0 and 180 degrees, so every plane the listing
// may choose for it (a cross product at a corner, of raw or unit edges, or Newell's normal) lies
// within a tiny fraction of this margin of the exact one.
constexpr double kMargin = 1e-3;
// Shortest edge against the coordinates' size: below it, rounding of the points themselves
// could turn a plane.
constexpr double kShortestEdge = 1e-6;

double Size(const DVector& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

struct CornerTest {
  double volume;  // of the corner's triangle (corner, next, previous) with the eye
  double margin;  // what the volume must stay below, negated
};

// The corner's triangle with the eye, from the edge coming into the corner and the one leaving
// it (and their squared lengths): the triangle's normal is in x out.
CornerTest TestCorner(const DVector& corner, const DVector& in, double inSquared,
                      const DVector& out, double outSquared, const DVector& eye, double size) {
  const DVector w = Minus(eye, corner);
  const double scale = std::sqrt(Dot(w, w)) + size;
  return {Dot(Cross(in, out), w), kMargin * std::sqrt(inSquared * outSquared) * scale};
}

bool Behind(const CornerTest& t) { return t.volume < -t.margin; }

}  // namespace

bool IsClearlyTurnedAway(const Point4* points, const PolygonCorners& corners, const Point4& eye) {
  const std::int32_t n = corners.IsTriangle() ? 3 : 4;
  const std::int32_t ids[4] = {corners.a, corners.b, corners.c, corners.d};
  DVector q[4];
  double size = Size(XYZ(eye));
  for (std::int32_t k = 0; k < n; ++k) {
    q[k] = XYZ(points[ids[k]]);
    size = std::max(size, Size(q[k]));
  }
  // The edges, k from corner k to the next, each looked at once.
  DVector edges[4];
  double squared[4];
  const double shortest = kShortestEdge * size;
  for (std::int32_t k = 0; k < n; ++k) {
    edges[k] = Minus(q[(k + 1) % n], q[k]);
    squared[k] = Dot(edges[k], edges[k]);
    if (!(squared[k] >= shortest * shortest)) return false;
  }
  const DVector e = XYZ(eye);
  auto corner = [&](std::int32_t k) {
    const std::int32_t before = (k + n - 1) % n;
    return TestCorner(q[k], edges[before], squared[before], edges[k], squared[k], e, size);
  };
  if (n == 3) return Behind(corner(0));

  // The four corners' triangles: those at corners 0 and 2 cut the quad along one diagonal, those
  // at 1 and 3 along the other.
  double smallestMargin = 0.0;
  for (std::int32_t k = 0; k < 4; ++k) {
    const CornerTest t = corner(k);
    if (!Behind(t)) return false;
    smallestMargin = k == 0 ? t.margin : std::min(smallestMargin, t.margin);
  }
  // A flat quad keeps its own plane: the one of the diagonals' cross product through the centre.
  // Its value at the eye is, up to a positive factor, the volumes at corners 1 and 3 less half of
  // the quad's twist, the volume of its corners 0, 1, 2 and 3; so a twist below the margin keeps
  // that plane turned away too.
  const double twist = Dot(Cross(edges[0], Minus(q[2], q[0])), edges[3]);
  return std::abs(twist) <= smallestMargin;
}
