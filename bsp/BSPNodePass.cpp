#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostSelection.h"

// The first pass cuts nothing for the output: it finds which polygons may be hidden and by
// which. A polygon that may be hidden is marked in its object's overlapped selection, and the
// polygons that may hide it go to its source polygon's occluder list.

namespace {

constexpr double kEps = 1e-4;

void Mark(BSPPolyObj* owner, std::int32_t index) {
  // A mark the set had no room for would leave a hidden polygon drawn.
  if (owner && owner->overlapped && !owner->overlapped->Select(index)) SetOutOfMemory();
}

// The polygon p may be hidden by the node's polygon.
void MarkHiddenBy(const BSPPolygon& p, const BSPNodeFace& node) {
  Mark(p.owner, p.index);
  if (p.source) p.source->AddOccluder(node.source);
}

// The node's polygon may be hidden by p.
void MarkHiddenBy(const BSPNodeFace& node, const BSPPolygon& p) {
  Mark(node.owner, node.index);
  if (node.source) node.source->AddOccluder(p.source);
}

}  // namespace

// Most polygons lie wholly inside the beam or leave it whole through one plane, and those need
// no piece list: only a cut makes pieces, and the walk from the first plane settles them against
// the node's plane once all of them are known. A polygon inside every plane is its own single
// inner piece and needs no copy.
// Inline into the node pass and the cut, its only callers: a call for every node a walk passes
// would cost more than most of the steps it takes.
[[gnu::always_inline]] inline BSPTree* BSPNode::EdgePass(BSPPolygon& p, double clearBase,
                                                         BSPView* view, Stack<BSPPolygon>* inner,
                                                         std::int32_t e,
                                                         Stack<BSPPending>* pending,
                                                         std::int32_t depth) {
  BSPBeamPlane* planes = Planes();
  // Most steps are settled by p's bounding sphere alone, clear of the plane, marking nothing:
  // those are taken inline, the others by the full step.
  const double clear = BSPPolygon::ClearDistanceFrom(clearBase, offsetBound);
  for (; e < planeCount; ++e) {
    const BSPBeamPlane& cut = planes[e];
    const double s = PlaneValue(cut.Plane(), p.centre);
    std::int8_t side = s > clear ? 1 : (-s > clear ? -1 : 0);
    if (side == 0) side = p.ClassifyAndMark(cut.Plane(), s, kEps, true);
    if (side == -1) continue;  // inside the beam at this plane
    if (side == 1) return &planes[e].outside;
    CutOrDrop(p, view, inner, e, side, pending, depth);
    return nullptr;
  }
  Inside(p, view, inner, pending, depth);
  return nullptr;
}

void BSPNode::CutOrDrop(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>* inner, std::int32_t e,
                        std::int8_t side, Stack<BSPPending>* pending, std::int32_t depth) {
  if (side != 2) {  // seen edge-on along this beam plane
    MarkHiddenBy(p, Face());
    return;
  }
  BSPBeamPlane* planes = Planes();
  const Point4 cut = planes[e].Plane();
  Stack<BSPPolygon> own;
  Stack<BSPPolygon>& pieces = inner ? *inner : own;
  BSPPolygon back, frontPart;
  p.Split(cut, back, frontPart, *view, 1, kEps);
  if (back.edges.count > 0) {
    if (BSPTree* outside = EdgePass(back, back.ClearBase(kEps), view, &pieces, e + 1, pending,
                                    depth))
      outside->Insert(back, view, pending, depth, this);
  }
  if (frontPart.edges.count > 0) planes[e].outside.Insert(frontPart, view, pending, depth, this);
  if (!inner) {
    for (std::int32_t k = 0; k < own.count; ++k) PlaneStep(own.data[k], p, view, pending, depth);
  }
}

void BSPNode::Inside(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>* inner,
                     Stack<BSPPending>* pending, std::int32_t depth) {
  if (inner) {
    inner->Push(p);
  } else {
    PlaneStep(p, p, view, pending, depth);
  }
}

void BSPNode::NodePass(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                       std::int32_t depth) {
  if (BSPTree* outside = Pass(p, p.ClearBase(kEps), view, pending, depth))
    outside->Insert(p, view, pending, depth, this);
}

// Inline into the insertion loop below, which takes it at every node a walk passes.
[[gnu::always_inline]] inline BSPTree* BSPNode::Pass(BSPPolygon& p, double clearBase,
                                                     BSPView* view, Stack<BSPPending>* pending,
                                                     std::int32_t depth) {
  // Wherever p leaves the beam, it is into one of these.
  const BSPBeamPlane* planes = Planes();
  for (std::int32_t e = 0; e < planeCount; ++e) __builtin_prefetch(planes[e].outside.node);
  if (Entered()) __builtin_prefetch(Tail());
  return EdgePass(p, clearBase, view, nullptr, 0, pending, depth);
}

void BSPNode::PlaneStep(BSPPolygon& q, const BSPPolygon& p, BSPView* view,
                        Stack<BSPPending>* pending, std::int32_t depth) {
  MarkEntered();
  switch (q.Classify(Face().plane, kEps)) {
    case 0:  // coplanar: each may hide the other
      MarkHiddenBy(p, Face());
      MarkHiddenBy(Face(), p);
      Front().Insert(q, view, pending, depth, this);
      break;
    case -1:
      MarkHiddenBy(p, Face());
      break;
    case 1:
      Front().Insert(q, view, pending, depth, this);
      MarkHiddenBy(Face(), p);
      break;
    default: {
      BSPPolygon back, frontPart;
      q.Split(Face().plane, back, frontPart, *view, 0, kEps);
      if (frontPart.edges.count > 0) Front().Insert(frontPart, view, pending, depth, this);
      MarkHiddenBy(p, Face());
      MarkHiddenBy(Face(), p);
      break;
    }
  }
}

// Most polygons leave most nodes whole through one beam plane, and that plane's outside subtree
// is where the walk goes on, as the node pass's last step: that step is taken by this loop, so a
// walk down a long chain of such nodes needs no deeper calls. The progress meter is polled at
// every 16th call (see BSPView::insertions), never inside the loop: a step of the loop takes far
// less time than the meter's interval, and reading the clock at every node would cost more than
// the step itself.
void BSPTree::Insert(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                     std::int32_t depth, const BSPNode* holder) {
  if (view->insertions++ % 16 == 0) ProgressPoll();
  const double clearBase = p.ClearBase(kEps);  // p's centre and radius stay as they are
  for (BSPTree* link = this; link; ++depth) {
    if (link->PlaceIfEmpty(p, holder)) return;
    if (link->DeferIfDeep(p, pending, depth, kPendingFirstPass)) return;
    holder = link->node;
    link = link->node->Pass(p, clearBase, view, pending, depth + 1);
  }
}
