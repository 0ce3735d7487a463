#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"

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
  switch (polygon.ClassifyAndMarkInside(plane, kClipEps)) {
    case -1:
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

// clipped gets room for all of them at once instead of growing step by step, which would move
// every polygon made so far each time. A copy is clipped in its own slot: one that lies wholly
// inside stays as it is, and a cut one takes over the edges of its inside part.
void BSPView::ClipListed(const Stack<BSPPolygon*>& listed, Stack<BSPPolygon>& clipped) {
  clipped.MakeRoom(listed.count);
  for (std::int32_t i = listed.count - 1; i >= 0; --i) {
    const std::int32_t slot = clipped.count;
    clipped.Push(BSPPolygon());
    if (clipped.count == slot) return;  // nothing more can be stored
    BSPPolygon& copy = clipped.data[slot];
    copy.Assign(*listed.data[i]);
    copy.source = listed.data[i];
    // A copy whose edges could not be made is not kept, nor is one with nothing inside; the
    // slot gives up what it holds.
    const bool copied = !IsOutOfMemory();
    if (copied && ClipFrom(copy, &copy, 0, true)) continue;
    copy = BSPPolygon();
    clipped.RemoveSwap(slot);
    if (!copied) return;
  }
}
