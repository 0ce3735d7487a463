#include "bsp/BSPView.h"

namespace {

constexpr double kClipEps = 1e-4;

}  // namespace

std::int32_t BSPView::ClipToFrustum(BSPPolygon& polygon, BSPPolygon& out, std::int32_t first) {
  return ClipFrom(polygon, &out, first, false);
}

std::int32_t BSPView::ReachesIntoFrustum(BSPPolygon& polygon) {
  return ClipFrom(polygon, nullptr, 0, false);
}

// With `take`, the polygon is the caller's to throw away: the inside part takes its edges over
// rather than copying them. A part split off here is always local, so it is always taken.
std::int32_t BSPView::ClipFrom(BSPPolygon& polygon, BSPPolygon* out, std::int32_t first,
                               bool take) {
  if (first < 0) first = 0;
  if (first >= frustum.count) {
    if (!out) return 1;
    if (take)
      out->Take(polygon);
    else
      out->Assign(polygon);
    return 1;
  }
  const Point4& plane = frustum.data[first].plane;
  switch (polygon.Classify(plane, kClipEps)) {
    case -1:
      polygon.MarkEdgesOnPlane(plane, -1, kClipEps);
      return ClipFrom(polygon, out, first + 1, take);
    case 2: {
      // The inside part is the part behind the outward-facing plane; its cut edges take the
      // plane as their beam plane.
      BSPPolygon back, front;
      // A split that could not be made (out of memory) leaves nothing that can be shown.
      if (polygon.Split(plane, back, front, *this, 1, kClipEps) != 2) return 0;
      return ClipFrom(back, out, first + 1, true);
    }
    default:
      return 0;
  }
}

std::int32_t BSPView::ClipOnto(BSPPolygon& polygon, Stack<BSPPolygon>& out, bool take) {
  const std::int32_t slot = out.count;
  out.Push(BSPPolygon());
  if (out.count == slot) return 0;
  if (ClipFrom(polygon, &out.data[slot], 0, take)) return 1;
  // Nothing was written to the slot: it is still a default polygon and holds no storage.
  out.RemoveSwap(slot);
  return 0;
}

// The polygons are clipped where they stand; one that lies wholly inside hands its edges to its
// part, and each gives up what it still holds once done, as a popped one would. clipped gets room
// for all of them at once instead of growing step by step, which would copy every polygon made
// so far, edges and all, each time.
void BSPView::ClipBuilt(Stack<BSPPolygon>& built, Stack<BSPPolygon>& clipped) {
  clipped.MakeRoom(built.count);
  for (std::int32_t i = built.count - 1; i >= 0; --i) {
    ClipOnto(built.data[i], clipped, true);
    built.data[i] = BSPPolygon();
  }
  built.count = 0;  // every slot is a default polygon again, as popping leaves it
}
