#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "host/HostSelection.h"

// The first pass cuts nothing for the output: it finds which polygons may be hidden and by
// which. A polygon that may be hidden is marked in its object's overlapped selection, and the
// polygons that may hide it go to its source polygon's occluder list.

namespace {

constexpr double kEps = 1e-4;

void Mark(const BSPPolygon& x) {
  // A mark the set had no room for would leave a hidden polygon drawn.
  if (x.owner && x.owner->overlapped && !x.owner->overlapped->Select(x.index)) SetOutOfMemory();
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
    switch (p.ClassifyAndMark(plane, kEps, true)) {
      case -1:  // inside the beam at this plane
        continue;
      case 1:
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
  if (BSPTree* outside = Pass(p, view, pending, depth)) outside->Insert(p, view, pending, depth);
}

// The walk through the beam planes as EdgePass makes it, taken from p's own point of view: most
// polygons lie wholly inside the beam or leave it whole, and those need no piece list. A polygon
// inside every plane is its own single inner piece and needs no copy.
BSPTree* BSPNode::Pass(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                       std::int32_t depth) {
  for (std::int32_t e = 0; e < planes.count; ++e) {
    const Point4 plane = planes.data[e].Plane();
    switch (p.ClassifyAndMark(plane, kEps, true)) {
      case -1:
        continue;
      case 1:
        return &planes.data[e].outside;
      case 2: {
        Stack<BSPPolygon> inner;
        BSPPolygon back, frontPart;
        p.Split(plane, back, frontPart, *view, 1, kEps);
        if (back.edges.count > 0) EdgePass(back, view, inner, e + 1, pending, depth);
        if (frontPart.edges.count > 0)
          planes.data[e].outside.Insert(frontPart, view, pending, depth);
        for (std::int32_t k = 0; k < inner.count; ++k)
          PlaneStep(inner.data[k], p, view, pending, depth);
        return nullptr;
      }
      default:
        MarkHiddenBy(p, polygon);
        return nullptr;
    }
  }
  PlaneStep(p, p, view, pending, depth);
  return nullptr;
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
