#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "host/HostSelection.h"

// The first pass cuts nothing for the output: it finds which polygons may be hidden and by
// which. A polygon that may be hidden is marked in its object's overlapped selection, and the
// polygons that may hide it go to its source polygon's occluder list.

namespace {

constexpr double kEps = 1e-4;

void Mark(const BSPPolygon& x) {
  if (x.owner && x.owner->overlapped) x.owner->overlapped->Select(x.index);
}

// x may be hidden by y.
void TakeOccluder(const BSPPolygon& x, const BSPPolygon& y) {
  if (x.source) x.source->AddOccluder(y.source);
}

void MarkHiddenBy(const BSPPolygon& x, const BSPPolygon& y) {
  Mark(x);
  TakeOccluder(x, y);
}

}  // namespace

void BSPNode::EdgePass(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>& inner, std::int32_t e,
                       Stack<BSPPending>* pending, std::int32_t depth) {
  for (; e < planes.count; ++e) {
    const Point4 plane = planes.data[e].Plane();
    switch (p.Classify(plane, kEps)) {
      case -1:  // inside the beam at this plane
        p.MarkEdgesOnPlane(plane, -1, kEps);
        continue;
      case 1:
        p.MarkEdgesOnPlane(plane, 1, kEps);
        planes.data[e].outside.Insert(p, view, pending, depth);
        return;
      case 2: {
        BSPPolygon back, frontPart;
        p.Split(plane, back, frontPart, *view, 1, kEps);
        if (back.edges.count > 0) EdgePass(back, view, inner, e + 1, pending, depth);
        if (frontPart.edges.count > 0)
          planes.data[e].outside.Insert(frontPart, view, pending, depth);
        return;
      }
      default:  // seen edge-on along this beam plane
        MarkHiddenBy(p, polygon);
        return;
    }
  }
  inner.Push(p);
}

void BSPNode::NodePass(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                       std::int32_t depth) {
  // Most polygons lie wholly inside the beam or leave it whole: those are settled here, and
  // only a polygon that leaves or crosses a plane takes the general walk from that plane on.
  // A polygon inside every plane is its own single inner piece and needs no copy.
  std::int32_t e = 0;
  for (; e < planes.count; ++e) {
    const Point4 plane = planes.data[e].Plane();
    if (p.Classify(plane, kEps) != -1) break;
    p.MarkEdgesOnPlane(plane, -1, kEps);
  }
  if (e == planes.count) {
    PlaneStep(p, p, view, pending, depth);
    return;
  }
  Stack<BSPPolygon> inner;
  EdgePass(p, view, inner, e, pending, depth);
  for (std::int32_t k = 0; k < inner.count; ++k) PlaneStep(inner.data[k], p, view, pending, depth);
}

void BSPNode::PlaneStep(BSPPolygon& q, const BSPPolygon& p, BSPView* view,
                        Stack<BSPPending>* pending, std::int32_t depth) {
  switch (q.Classify(polygon.plane, kEps)) {
    case 0:  // coplanar: each may hide the other
      MarkHiddenBy(p, polygon);
      MarkHiddenBy(polygon, p);
      front.Insert(q, view, pending, depth);
      break;
    case -1:
      MarkHiddenBy(p, polygon);
      break;
    case 1:
      front.Insert(q, view, pending, depth);
      MarkHiddenBy(polygon, p);
      break;
    default: {
      BSPPolygon back, frontPart;
      q.Split(polygon.plane, back, frontPart, *view, 0, kEps);
      if (frontPart.edges.count > 0) front.Insert(frontPart, view, pending, depth);
      MarkHiddenBy(p, polygon);
      MarkHiddenBy(polygon, p);
      break;
    }
  }
}
