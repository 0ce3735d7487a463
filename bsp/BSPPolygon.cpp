#include "bsp/BSPPolygon.h"

#include <cmath>
#include <cstring>

#include "host/HostAdjacency.h"

namespace {

Point4 PlaneThrough(const DVector& n, const DVector& point) {
  return Point4::Make(n.x, n.y, n.z, -Dot(n, point));
}

// Corners whose plane values a classification keeps at hand; a polygon with more edges is
// classified without keeping them.
constexpr std::int32_t kLocalValues = 32;

bool SamePoint(const Point4& a, const Point4& b) {
  return std::memcmp(&a, &b, sizeof(Point4)) == 0;
}

}  // namespace

BSPPolygon::BSPPolygon(const BSPPolygon& other) { CopyAllButOccluders(other); }

BSPPolygon& BSPPolygon::Assign(const BSPPolygon& other) {
  if (&other != this) CopyAllButOccluders(other);
  return *this;
}

BSPPolygon& BSPPolygon::Take(BSPPolygon& other) {
  if (&other == this) return *this;
  edges.Swap(other.edges);
  CopyAllButEdgesAndOccluders(other);
  return *this;
}

BSPPolygon& BSPPolygon::AssignAllButEdges(const BSPPolygon& other) {
  if (&other != this) CopyAllButEdgesAndOccluders(other);
  return *this;
}

void BSPPolygon::CopyAllButOccluders(const BSPPolygon& other) {
  edges.Assign(other.edges);
  CopyAllButEdgesAndOccluders(other);
}

void BSPPolygon::CopyAllButEdgesAndOccluders(const BSPPolygon& other) {
  plane = other.plane;
  centre = other.centre;
  radius = other.radius;
  owner = other.owner;
  index = other.index;
  colour = other.colour;
  source = other.source;
  flipped = other.flipped;
  corners = other.corners;
  bboxMin = other.bboxMin;
  bboxMax = other.bboxMax;
  bboxValid = other.bboxValid;
}

BSPPolygon BSPPolygon::FromEdges(const Stack<BSPEdge>& edges, const BSPPolygon& parent) {
  BSPPolygon p;
  p.edges.Assign(edges);
  p.FinishAsPartOf(parent);
  return p;
}

void BSPPolygon::FinishAsPartOf(const BSPPolygon& parent) {
  // The plane is the parent's, so the part's own is never computed.
  CalcCentre();
  CalcRadius();
  CalcBounds();
  plane = parent.plane;
  owner = parent.owner;
  index = parent.index;
  colour = parent.colour;
  source = parent.source;
  flipped = parent.flipped;
  corners = parent.corners;
}

BSPPolygon BSPPolygon::FromLoop(const BSPEdge* const* loop, std::int32_t n, BSPPolyObj* owner,
                                std::int32_t index, RGBA colour) {
  BSPPolygon p;
  p.edges.Reserve(n);
  for (std::int32_t k = 0; k < n; ++k) p.edges.Push(*loop[k]);
  p.Finish();
  p.owner = owner;
  p.index = index;
  p.colour = colour;
  return p;
}

BSPPolygon BSPPolygon::FromTriangle(const BSPEdge& e0, const BSPEdge& e1, const BSPEdge& e2,
                                    BSPPolyObj* owner, std::int32_t index, RGBA colour) {
  const BSPEdge* loop[3] = {&e0, &e1, &e2};
  return FromLoop(loop, 3, owner, index, colour);
}

BSPPolygon BSPPolygon::FromQuad(const BSPEdge& e0, const BSPEdge& e1, const BSPEdge& e2,
                                const BSPEdge& e3, BSPPolyObj* owner, std::int32_t index,
                                RGBA colour) {
  const BSPEdge* loop[4] = {&e0, &e1, &e2, &e3};
  return FromLoop(loop, 4, owner, index, colour);
}

void BSPPolygon::Finish() {
  CalcCentre();
  CalcRadius();
  CalcBounds();
  CalcPlane();
}

Point4 BSPPolygon::CalcCentre() {
  centre = CentreOfLoop(edges.data, edges.count);
  return centre;
}

// The root of the largest squared distance is the largest distance, bit for bit: the square
// root is correctly rounded and never decreasing. So one root serves all the corners.
void BSPPolygon::CalcRadius() {
  double largest = 0.0;
  const DVector c = XYZ(centre);
  for (std::int32_t k = 0; k < edges.count; ++k) {
    const DVector d = Minus(XYZ(edges.data[k].from), c);
    const double squared = Dot(d, d);
    if (squared > largest) largest = squared;
  }
  radius = std::sqrt(largest);
}

// The box grows in locals, as a store to the members might change the corners for all the
// compiler knows, and without branches, as which corner is the least is anyone's guess.
void BSPPolygon::CalcBounds() {
  DVector least(9e18, 9e18, 9e18), most(-9e18, -9e18, -9e18);
  for (std::int32_t k = 0; k < edges.count; ++k) {
    const Point4& p = edges.data[k].from;
    least.x = p.x < least.x ? p.x : least.x;
    least.y = p.y < least.y ? p.y : least.y;
    least.z = p.z < least.z ? p.z : least.z;
    most.x = p.x > most.x ? p.x : most.x;
    most.y = p.y > most.y ? p.y : most.y;
    most.z = p.z > most.z ? p.z : most.z;
  }
  bboxMin = least;
  bboxMax = most;
  if (edges.count > 0) bboxValid = 1;
}

void BSPPolygon::CalcPlane() { plane = PlaneOfLoop(edges.data, edges.count, centre); }

Point4 BSPPolygon::NewellNormal() const { return NewellNormalOfLoop(edges.data, edges.count); }

double BSPPolygon::PlanarityError(const Point4& p) const {
  return PlanarityErrorOfLoop(edges.data, edges.count, p);
}

Point4 BSPPolygon::CentreOfLoop(const BSPEdge* loop, std::int32_t n) {
  Point4 sum;
  for (std::int32_t k = 0; k < n; ++k) {
    const Point4& p = loop[k].from;
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
  }
  if (n != 0) {
    sum.x /= n;
    sum.y /= n;
    sum.z /= n;
  }
  return sum;
}

Point4 BSPPolygon::PlaneOfLoop(const BSPEdge* loop, std::int32_t n) {
  return PlaneOfLoop(loop, n, CentreOfLoop(loop, n));
}

Point4 BSPPolygon::PlaneOfLoop(const BSPEdge* loop, std::int32_t n, const Point4& centre) {
  if (n == 3) return PlaneOfTriangleLoop(loop, centre);
  DVector normal;
  if (n == 4) {
    const DVector p0 = XYZ(loop[0].from), p1 = XYZ(loop[1].from);
    const DVector p2 = XYZ(loop[2].from), p3 = XYZ(loop[3].from);
    normal = Unit(Cross(Minus(p2, p0), Minus(p3, p1)));
  } else {
    normal = XYZ(NewellNormalOfLoop(loop, n));
  }
  return PlaneThrough(normal, XYZ(centre));
}

// A triangle's plane is the best of seven candidates: the cross products at each corner, raw and
// of unit edges, and Newell's normal. Rounding makes them differ for long thin triangles, and the
// one that fits the corners best wins; an exact fit ends the search. The first candidate fits
// exactly for about a third of the triangles met in a frame (polygons, and the beam planes of
// edges, which are triangles with the eye), so it is tried alone first; the other six are made
// at once, which lets their square roots and divisions overlap.
Point4 BSPPolygon::PlaneOfTriangleLoop(const BSPEdge* loop, const Point4& centre) {
  const DVector p0 = XYZ(loop[0].from), p1 = XYZ(loop[1].from), p2 = XYZ(loop[2].from);
  const Point4 first = PlaneThrough(Unit(Cross(Minus(p2, p1), Minus(p0, p1))), p1);
  const double firstError = PlanarityErrorOfLoop(loop, 3, first);
  if (firstError == 0.0) return first;
  const Point4 candidates[7] = {
      first,
      PlaneThrough(Unit(Cross(Unit(Minus(p2, p1)), Unit(Minus(p0, p1)))), p1),
      PlaneThrough(Unit(Cross(Minus(p1, p0), Minus(p2, p0))), p0),
      PlaneThrough(Unit(Cross(Unit(Minus(p1, p0)), Unit(Minus(p2, p0)))), p0),
      PlaneThrough(Unit(Cross(Minus(p0, p2), Minus(p1, p2))), p2),
      PlaneThrough(Unit(Cross(Unit(Minus(p0, p2)), Unit(Minus(p1, p2)))), p2),
      PlaneThrough(XYZ(NewellNormalOfLoop(loop, 3)), XYZ(centre)),
  };
  int best = 0;
  double bestError = firstError;
  for (int k = 1; k < 7; ++k) {
    const double error = PlanarityErrorOfLoop(loop, 3, candidates[k]);
    if (error == 0.0) {
      best = k;
      break;
    }
    if (error < bestError) {
      best = k;
      bestError = error;
    }
  }
  return candidates[best];
}

Point4 BSPPolygon::NewellNormalOfLoop(const BSPEdge* loop, std::int32_t n) {
  DVector normal;
  for (std::int32_t k = 0; k < n; ++k) {
    const Point4& p = loop[k == 0 ? n - 1 : k - 1].from;
    const Point4& q = loop[k].from;
    normal.x += (p.y - q.y) * (p.z + q.z);
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
  }
  const DVector u = Unit(normal);
  return Point4::Make(u.x, u.y, u.z, 0.0);
}

double BSPPolygon::PlanarityErrorOfLoop(const BSPEdge* loop, std::int32_t n, const Point4& p) {
  double sum = 0.0;
  for (std::int32_t k = 0; k < n; ++k) {
    const Point4& q = loop[k].from;
    const double v = PlaneValueAtPoint(p, q);
    sum += v * v;
  }
  return sum;
}

std::int8_t BSPPolygon::Classify(const Point4& p, double eps) const {
  // The bounding sphere settles most polygons without looking at their corners.
  const double s = PlaneValue(p, centre);
  if (s > radius) return 1;
  if (-s > radius) return -1;
  return ClassifyCorners(p, eps);
}

namespace {

// ClassifyCorners for the n edges' starts, with the values kept or not: two loops, each without
// the other's test at every corner. Inline into the classification that marks, its main user.
template <bool kKeep>
[[gnu::always_inline]] inline std::int8_t CornerSides(const BSPEdge* edges, std::int32_t n,
                                                      const Point4& p, double eps,
                                                      double* values, bool* near) {
  bool back = false, front = false, within = false;
  for (std::int32_t k = 0; k < n; ++k) {
    const double v = PlaneValue(p, edges[k].from);
    if constexpr (kKeep) values[k] = v;
    if (v < -eps)
      back = true;
    else if (v > eps)
      front = true;
    else
      within = true;
    if (back && front) return 2;
  }
  if (near) *near = within;
  if (back) return -1;
  if (front) return 1;
  return 0;
}

}  // namespace

std::int8_t BSPPolygon::ClassifyCorners(const Point4& p, double eps, double* values,
                                        bool* near) const {
  return values ? CornerSides<true>(edges.data, edges.count, p, eps, values, near)
                : CornerSides<false>(edges.data, edges.count, p, eps, nullptr, near);
}

// The step both callers share, from s, p's value at the centre; marks(side) says whether a
// polygon wholly on that side has its edges lying in p marked.
template <typename Marks>
std::int8_t BSPPolygon::ClassifyThenMark(const Point4& p, double s, double eps, Marks marks) {
  if (s > radius || -s > radius) {
    const std::int8_t side = s > radius ? 1 : -1;
    if (marks(side) && !SphereClearOf(p, s, eps)) MarkEdgesOnPlane(p, side, eps);
    return side;
  }
  if (!(marks(-1) || marks(1)) || edges.count > kLocalValues) {
    const std::int8_t side = ClassifyCorners(p, eps);
    if ((side == 1 || side == -1) && marks(side)) MarkEdgesOnPlane(p, side, eps);
    return side;
  }
  // The corners' values, kept, serve the marks too. An edge is marked only when its start lies
  // within eps, so with no such corner there is nothing to mark.
  double values[kLocalValues];
  bool near = false;
  const std::int8_t side = CornerSides<true>(edges.data, edges.count, p, eps, values, &near);
  if (near && (side == 1 || side == -1) && marks(side))
    MarkEdgesFromValues(p, side, eps, values);
  return side;
}

std::int8_t BSPPolygon::ClassifyAndMark(const Point4& p, double eps, bool mark) {
  return ClassifyAndMark(p, PlaneValue(p, centre), eps, mark);
}

std::int8_t BSPPolygon::ClassifyAndMark(const Point4& p, double s, double eps, bool mark) {
  return ClassifyThenMark(p, s, eps, [mark](std::int8_t) { return mark; });
}

std::int8_t BSPPolygon::ClassifyAndMarkInside(const Point4& p, double eps) {
  return ClassifyThenMark(p, PlaneValue(p, centre), eps,
                          [](std::int8_t side) { return side == -1; });
}

void BSPPolygon::Flip() {
  const std::int32_t n = edges.count;
  for (std::int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const BSPEdge first = edges.data[i];
    edges.data[i] = edges.data[j];
    edges.data[j] = first;
  }
  for (std::int32_t i = 0; i < n; ++i) edges.data[i].Flip();
  flipped = !flipped;
  plane = Negated(plane);
  const PolygonCorners old = corners;
  if (old.IsTriangle()) {
    corners = {old.a, old.c, old.b, old.b};
  } else {
    corners = {old.a, old.d, old.c, old.b};
  }
}

void BSPPolygon::MarkEdgesOnPlane(const Point4& p, std::int8_t side, double eps) {
  if (side != -1 && side != 1) return;
  if (edges.count <= kLocalValues) {
    double values[kLocalValues];
    for (std::int32_t k = 0; k < edges.count; ++k) values[k] = PlaneValue(p, edges.data[k].from);
    MarkEdgesFromValues(p, side, eps, values);
    return;
  }
  const Point4 stored = side == -1 ? p : Negated(p);
  for (std::int32_t k = 0; k < edges.count; ++k) {
    BSPEdge& e = edges.data[k];
    const double u = PlaneValue(p, e.from), v = PlaneValue(p, e.to);
    if (-eps <= u && u <= eps && -eps <= v && v <= eps) e.beamPlane = stored;
  }
}

// An edge is marked only when both its ends lie within eps, so its start is looked at first. The
// end of an edge is, bit for bit, the start of the next one in a closed loop, and then has the
// value already computed for that start; only an end that is not is computed anew.
// Inline into its two callers: it is called for most polygons that touch a beam plane.
[[gnu::always_inline]] inline void BSPPolygon::MarkEdgesFromValues(const Point4& p,
                                                                  std::int8_t side, double eps,
                                                                  const double* values) {
  const Point4 stored = side == -1 ? p : Negated(p);
  const std::int32_t n = edges.count;
  for (std::int32_t k = 0; k < n; ++k) {
    const double u = values[k];
    if (!(-eps <= u && u <= eps)) continue;
    BSPEdge& e = edges.data[k];
    const std::int32_t next = k + 1 < n ? k + 1 : 0;
    const double v = SamePoint(e.to, edges.data[next].from) ? values[next] : PlaneValue(p, e.to);
    if (-eps <= v && v <= eps) e.beamPlane = stored;
  }
}

bool BSPPolygon::EdgePlaneOfCorners(std::int32_t x, std::int32_t y, Point4& out) const {
  const PolygonCorners& c = corners;
  struct Pair {
    std::int32_t from, to;
  };
  Pair pairs[4] = {{c.a, c.b}, {c.b, c.c}, {c.c, c.a}, {0, 0}};
  int pairCount = 3;
  if (!c.IsTriangle()) {
    pairs[2] = {c.c, c.d};
    pairs[3] = {c.d, c.a};
    pairCount = 4;
  }
  for (int k = 0; k < pairCount && k < edges.count; ++k) {
    const Pair& pair = pairs[k];
    if ((pair.from == x && pair.to == y) || (pair.from == y && pair.to == x)) {
      out = edges.data[k].beamPlane;
      return true;
    }
  }
  return false;
}

std::int32_t NeighbourAcrossEdge(std::int32_t ownIndex, const HostAdjacency& adjacency,
                                 std::int32_t a, std::int32_t b) {
  std::int32_t first = -1, second = -1;
  adjacency.EdgeNeighbours(a, b, &first, &second);
  if (first != -1 && first != ownIndex) return first;
  if (second != -1 && second != ownIndex) return second;
  return -1;
}
