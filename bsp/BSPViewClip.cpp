#include "bsp/BSPView.h"

namespace {

constexpr double kClipEps = 1e-4;

}  // namespace

std::int32_t BSPView::ClipToFrustum(BSPPolygon& polygon, BSPPolygon& out, std::int32_t first) {
  if (first < 0) first = 0;
  if (first >= frustum.count) {
    out.Assign(polygon);
    return 1;
  }
  const Point4& plane = frustum.data[first].plane;
  switch (polygon.Classify(plane, kClipEps)) {
    case -1:
      polygon.MarkEdgesOnPlane(plane, -1, kClipEps);
      return ClipToFrustum(polygon, out, first + 1);
    case 2: {
      // The inside part is the part behind the outward-facing plane; its cut edges take the
      // plane as their beam plane.
      BSPPolygon back, front;
      // A split that could not be made (out of memory) leaves nothing that can be shown.
      if (polygon.Split(plane, back, front, *this, 1, kClipEps) != 2) return 0;
      return ClipToFrustum(back, out, first + 1);
    }
    default:
      return 0;
  }
}
