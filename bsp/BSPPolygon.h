#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bsp/BSPEdge.h"
#include "foundation/Vectors.h"
#include "foundation/stack"

class BSPPolyObj;
class BSPView;
class HostAdjacency;

// Host point indices of a polygon's corners in edge order; a triangle has c == d.
struct PolygonCorners {
  std::int32_t a = 0, b = 0, c = 0, d = 0;

  bool IsTriangle() const { return c == d; }
};

// A planar convex polygon of the hidden-surface renderer: a closed loop of directed edges with
// its plane (unit normal by the right-hand rule over the edge order, front side positive), centre,
// bounding sphere radius and bounding box.
//
// Copies (copy construction, assignment, Assign) take every field but the occluder list: a copy
// starts with an empty list, an assignment keeps the target's own list.
class BSPPolygon {
 public:
  Point4 plane = ZeroPlane();
  Stack<BSPEdge> edges;
  Point4 centre;
  double radius = 0.0;
  BSPPolyObj* owner = nullptr;
  std::int32_t index = -1;
  RGBA colour;
  Stack<BSPPolygon*> occluders;  // not owned
  BSPPolygon* source = nullptr;
  std::int32_t flipped = 0;
  PolygonCorners corners;
  DVector bboxMin{9e18, 9e18, 9e18};
  DVector bboxMax{-9e18, -9e18, -9e18};
  std::int32_t bboxValid = 0;

  BSPPolygon() = default;
  BSPPolygon(const BSPPolygon& other);
  BSPPolygon& operator=(const BSPPolygon& other) { return Assign(other); }
  // A polygon on its way out gives its edges up rather than having them copied; otherwise these
  // are the copy and the assignment (the occluder lists stay where they are).
  BSPPolygon(BSPPolygon&& other) noexcept { Take(other); }
  BSPPolygon& operator=(BSPPolygon&& other) noexcept { return Take(other); }
  BSPPolygon& Assign(const BSPPolygon& other);
  // What Assign gives, for a polygon that is about to be thrown away: the edges change hands
  // instead of being copied, and other keeps this polygon's former edges.
  BSPPolygon& Take(BSPPolygon& other);
  // What Assign gives, but for the edges, which stay as they are.
  BSPPolygon& AssignAllButEdges(const BSPPolygon& other);

  // A part cut from parent: these edges, finished, then parent's plane (replacing the computed
  // one), owner, index, colour, source, flipped state and corners.
  static BSPPolygon FromEdges(const Stack<BSPEdge>& edges, const BSPPolygon& parent);
  static BSPPolygon FromTriangle(const BSPEdge& e0, const BSPEdge& e1, const BSPEdge& e2,
                                 BSPPolyObj* owner, std::int32_t index, RGBA colour);
  static BSPPolygon FromQuad(const BSPEdge& e0, const BSPEdge& e1, const BSPEdge& e2,
                             const BSPEdge& e3, BSPPolyObj* owner, std::int32_t index,
                             RGBA colour);

  // Centre, radius, bounds and plane, in this order (the plane needs the centre).
  void Finish();
  Point4 CalcCentre();
  void CalcRadius();
  void CalcBounds();
  void CalcPlane();
  // Newell's normal of the edge loop, unit length (zero when the sum vanishes), w = 0.
  Point4 NewellNormal() const;
  // Sum over the corners of the squared plane distance.
  double PlanarityError(const Point4& p) const;
  // The plane Finish gives a polygon of the n edges of loop, without making one.
  static Point4 PlaneOfLoop(const BSPEdge* loop, std::int32_t n);

  // 1 in front of p, -1 behind, 2 spanning, 0 lying in it within eps.
  std::int8_t Classify(const Point4& p, double eps) const;
  // Classify, followed for a polygon wholly on one side of p (-1 or 1) by MarkEdgesOnPlane with
  // that side when mark is set: the beam tree's step at one plane, with the same result. The
  // edges are only looked at when some corner may lie within eps of p.
  std::int8_t ClassifyAndMark(const Point4& p, double eps, bool mark);
  // The same, for a caller that has already worked out s, p's value at the centre.
  std::int8_t ClassifyAndMark(const Point4& p, double s, double eps, bool mark);
  // Classify, followed for a polygon wholly behind p (-1) by MarkEdgesOnPlane with side -1: the
  // frustum clip's step at one plane. A polygon in front of p is left as it is.
  std::int8_t ClassifyAndMarkInside(const Point4& p, double eps);
  // For the planes whose normal has a length squared of at most 1 + 1e-9 and whose |w| is at
  // most offsetBound: a distance that, when a plane's value at the centre exceeds it in size,
  // leaves no corner within eps of the plane, so that ClassifyAndMark answers the value's sign
  // and marks nothing. It is what SphereClearOf asks, bounded for all such planes at once, so
  // that the beam tree's most frequent step is one plane value and a comparison. Inline.
  double ClearDistance(double eps, double offsetBound) const {
    return ClearDistanceFrom(ClearBase(eps), offsetBound);
  }
  // The part of ClearDistance that depends on the polygon alone, which a walk works out once,
  // and ClearDistance from it.
  double ClearBase(double eps) const;
  static double ClearDistanceFrom(double base, double offsetBound);
  // Turns the polygon to face the eye and gives every edge its beam plane; an edge shared with a
  // polygon earlier in the owner's list takes that polygon's plane for it (or its negation).
  void ComputeEdgePlanes(const BSPView* view, const HostAdjacency& adjacency,
                         std::int32_t ownIndex, const Stack<BSPPolygon*>& list);
  // Reverses the edge loop, the plane, the corner order, and toggles `flipped`.
  void Flip();
  // Edges lying in p within eps take p (side -1) or its negation (side 1) as beam plane, so the
  // polygon stays on the negative side of the stored plane.
  void MarkEdgesOnPlane(const Point4& p, std::int8_t side, double eps);
  // The beam plane of the edge joining the corners with host point indices x and y (either way).
  bool EdgePlaneOfCorners(std::int32_t x, std::int32_t y, Point4& out) const;

  // Cuts the polygon by p into the part behind p (back) and the part in front (front); corners
  // within eps of p count as lying in it. Answers -1 (all behind: back is a copy), 1 (all in
  // front: front is a copy), 2 (cut: both parts set) or 0 (lying in p, or out of memory); an
  // output the answer does not name is a default polygon. Each part is closed along p by new
  // edges flagged EdgeCut, whose beam plane is p for the back part and -p for the front when
  // usePlane is not 0 (p is then a beam or frustum plane through the eye, and the cut edges are
  // flagged EdgeViewCut too), and otherwise the plane through the eye that the view makes for
  // them.
  // A part that cannot be closed is reported on the console as "Split error" and returned as
  // built.
  std::int8_t Split(const Point4& p, BSPPolygon& back, BSPPolygon& front, const BSPView& view,
                    std::int32_t usePlane, double eps) const;

  // Adds q to the occluder list unless q is null or already listed.
  void AddOccluder(BSPPolygon* q);
  // The second visibility pass for this listed polygon: c (its frustum-clipped copy) is cut
  // against a beam tree of this polygon's occluders, largest projected area first, and the
  // pieces no occluder hides are appended to out. The occluders' edges lying in beam planes of
  // the tree take those planes.
  void RenderWithOccluders(BSPPolygon& c, BSPView* view, Stack<BSPPolygon>& out);

 private:
  // A finished polygon of the n edges, with the given owner, index and colour.
  static BSPPolygon FromLoop(const BSPEdge* const* loop, std::int32_t n, BSPPolyObj* owner,
                             std::int32_t index, RGBA colour);
  void CopyAllButOccluders(const BSPPolygon& other);
  void CopyAllButEdgesAndOccluders(const BSPPolygon& other);
  // What FromEdges does once the edges are in place: centre, radius and bounds of these edges,
  // everything else from parent.
  void FinishAsPartOf(const BSPPolygon& parent);
  // What CalcCentre, CalcPlane, NewellNormal and PlanarityError compute for a
  // polygon whose edges are the n edges of loop.
  static Point4 CentreOfLoop(const BSPEdge* loop, std::int32_t n);
  static Point4 PlaneOfLoop(const BSPEdge* loop, std::int32_t n, const Point4& centre);
  static Point4 PlaneOfTriangleLoop(const BSPEdge* loop, const Point4& centre);
  static Point4 NewellNormalOfLoop(const BSPEdge* loop, std::int32_t n);
  static double PlanarityErrorOfLoop(const BSPEdge* loop, std::int32_t n, const Point4& p);
  // Classify's corner test; with values given, p's value at each corner looked at is kept there
  // (all of them unless the answer is 2). With near given, unless the answer is 2, it tells
  // whether some corner lies within eps of p.
  std::int8_t ClassifyCorners(const Point4& p, double eps, double* values = nullptr,
                              bool* near = nullptr) const;
  // True when no corner can lie within eps of p, judged from the centre's value s alone.
  bool SphereClearOf(const Point4& p, double s, double eps) const;
  // MarkEdgesOnPlane with p's values at the edges' starts given, in edge order.
  void MarkEdgesFromValues(const Point4& p, std::int8_t side, double eps, const double* values);
  template <typename Marks>
  std::int8_t ClassifyThenMark(const Point4& p, double s, double eps, Marks marks);
};

// A corner q (w = 1) has the value s + n . (q - centre), where n is p's normal, and |q - centre|
// is at most the radius; |n| is at most (1 + |n|^2) / 2, which for the unit normals of beam
// planes is tight. What rounding can add to the values computed for s and for the corners is
// far below 1e-12 of the sizes of their terms, which bounds the margin.
inline bool BSPPolygon::SphereClearOf(const Point4& p, double s, double eps) const {
  const double normBound = 0.5 * (1.0 + p.x * p.x + p.y * p.y + p.z * p.z);
  const double reach = normBound * radius;
  const double terms = std::abs(p.x * centre.x) + std::abs(p.y * centre.y) +
                       std::abs(p.z * centre.z) + std::abs(p.w);
  return std::abs(s) > eps + reach + 1e-12 * (eps + 2.0 * reach + terms);
}

// With |n|^2 at most 1 + 1e-9, (1 + |n|^2) / 2 is below 1 + 6e-10, and |p.x * centre.x| +
// |p.y * centre.y| + |p.z * centre.z| at most 1.7321 |n| times the centre's largest coordinate.
// So SphereClearOf's margin is at most eps (1 + 1e-12) + radius (1 + 6.1e-10) + 1e-12 (1.7321 c +
// offsetBound); the factor 1 + 1e-9 covers that, and the rounding of both sums, with room.
inline double BSPPolygon::ClearBase(double eps) const {
  const double c = std::max(std::max(std::abs(centre.x), std::abs(centre.y)), std::abs(centre.z));
  return eps + radius + 1.7321e-12 * c;
}

inline double BSPPolygon::ClearDistanceFrom(double base, double offsetBound) {
  return (base + 1e-12 * offsetBound) * (1.0 + 1e-9);
}

// The polygon on the other side of the edge between host points a and b: the first of the two
// polygons sharing that edge that is neither missing (-1) nor ownIndex itself, else -1.
std::int32_t NeighbourAcrossEdge(std::int32_t ownIndex, const HostAdjacency& adjacency,
                                 std::int32_t a, std::int32_t b);
