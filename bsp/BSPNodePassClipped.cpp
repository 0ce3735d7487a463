#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"

// The second pass cuts a polygon into the pieces that no polygon of the tree hides. Occluders
// go in without an output; their edges that lie in a beam plane take that plane, so that a
// later polygon sharing such an edge meets the same plane exactly.

namespace {

constexpr double kEps = 1e-4;

// Of two coplanar overlapping polygons the one of the earlier object, or within one object the
// one with the lower host index, keeps the overlap.
bool WinsCoplanar(const BSPPolygon& q, const BSPNodeFace& node) {
  if (!q.owner || !node.owner) return false;
  if (q.owner->index != node.owner->index) return q.owner->index < node.owner->index;
  return q.index < node.index;
}

}  // namespace

// As in the first pass, only a cut makes pieces. With an output nothing writes to p, so p itself
// is the inner piece; without one the piece's edges take beam planes further down, which must not
// reach p, so a copy goes on.
BSPTree* BSPNode::EdgePassClipped(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>* inner,
                                  std::int32_t e, Stack<BSPPending>* pending, std::int32_t depth,
                                  Stack<BSPPolygon>* out) {
  BSPBeamPlane* planes = Planes();
  for (; e < planeCount; ++e) {
    const Point4 cut = planes[e].Plane();
    switch (p.ClassifyAndMark(cut, kEps, !out)) {
      case -1:
        continue;
      case 2: {
        Stack<BSPPolygon> own;
        Stack<BSPPolygon>& pieces = inner ? *inner : own;
        BSPPolygon back, frontPart;
        p.Split(cut, back, frontPart, *view, 1, kEps);
        if (back.edges.count > 0) {
          if (BSPTree* outside = EdgePassClipped(back, view, &pieces, e + 1, pending, depth, out))
            outside->InsertClipped(back, view, pending, depth, out, this);
        }
        if (frontPart.edges.count > 0)
          planes[e].outside.InsertClipped(frontPart, view, pending, depth, out, this);
        if (!inner) {
          for (std::int32_t k = 0; k < own.count; ++k)
            PlaneStepClipped(own.data[k], view, pending, depth, out);
        }
        return nullptr;
      }
      default:  // outside, or seen edge-on: it hides nothing and is hidden by nothing here
        return &planes[e].outside;
    }
  }
  if (inner) {
    inner->Push(p);
  } else if (out) {
    PlaneStepClipped(p, view, pending, depth, out);
  } else {
    BSPPolygon piece(p);
    PlaneStepClipped(piece, view, pending, depth, out);
  }
  return nullptr;
}

void BSPNode::NodePassClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                              std::int32_t depth, Stack<BSPPolygon>* out) {
  if (BSPTree* outside = PassClipped(p, view, pending, depth, out))
    outside->InsertClipped(p, view, pending, depth, out, this);
}

BSPTree* BSPNode::PassClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                              std::int32_t depth, Stack<BSPPolygon>* out) {
  const BSPBeamPlane* planes = Planes();
  for (std::int32_t e = 0; e < planeCount; ++e) __builtin_prefetch(planes[e].outside.node);
  return EdgePassClipped(p, view, nullptr, 0, pending, depth, out);
}

void BSPNode::PlaneStepClipped(BSPPolygon& q, BSPView* view, Stack<BSPPending>* pending,
                               std::int32_t depth, Stack<BSPPolygon>* out) {
  switch (q.Classify(Face().plane, kEps)) {
    case 0:
      if (WinsCoplanar(q, Face())) Front().InsertClipped(q, view, pending, depth, out, this);
      break;
    case -1:
      break;
    case 1:
      Front().InsertClipped(q, view, pending, depth, out, this);
      break;
    default: {
      BSPPolygon back, frontPart;
      const std::int8_t r = q.Split(Face().plane, back, frontPart, *view, 0, kEps);
      if ((r == 1 || r == 2) && frontPart.edges.count > 0)
        Front().InsertClipped(frontPart, view, pending, depth, out, this);
      break;
    }
  }
}
