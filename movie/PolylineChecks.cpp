/*
 * Reverses polylines in place, checks that a polyline has at least one real edge, and drops
 * polylines whose bounding box is too small.
 */
#include <cmath>

#include "movie/PolylineTools.h"
#include "movie/Twips.h"

void ReversePolyline(Polyline& p) {
  for (std::int32_t i = 0, j = p.count - 1; i < j; ++i, --j) {
    const DVector t = p.data[i];
    p.data[i] = p.data[j];
    p.data[j] = t;
  }
}

std::int32_t IsValidPolyline(const Polyline& p) {
  if (p.count < 2) return 0;
  const DVector& a = p.data[0];
  const DVector& b = p.data[p.count - 1];
  // Equal ends are rejected only when there are two points; with three or more points, equal ends
  // form a closed loop.
  if (a.x == b.x && a.y == b.y && a.z == b.z && p.count < 3) return 0;
  for (std::int32_t i = 1; i < p.count; ++i)
    if (EqualInTwips(p.data[i - 1], p.data[i])) return 0;
  return 1;
}

namespace {
// The diagonal of the polyline's bounding box over x, y and z, in single precision.
float BoxDiagonal(const Polyline& p) {
  DVector lo = p.data[0], hi = p.data[0];
  for (std::int32_t i = 1; i < p.count; ++i) {
    const DVector& v = p.data[i];
    lo = DVector(std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z));
    hi = DVector(std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z));
  }
  const float dx = static_cast<float>(hi.x - lo.x), dy = static_cast<float>(hi.y - lo.y),
              dz = static_cast<float>(hi.z - lo.z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

void DropSmallPolylines(PolylineList& list, double minimum, std::int32_t closed) {
  const std::int32_t fewest = closed ? 3 : 2;
  // The count test comes first, so BoxDiagonal never sees an empty polyline. The negated `>=` also
  // drops a polyline whose diagonal is NaN.
  list.DestroyWhere([&](const Polyline& p) { return p.count < fewest || !(BoxDiagonal(p) >= minimum); });
}
