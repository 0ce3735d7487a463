#include "foundation/Vectors.h"

#include <cmath>

DVector operator/(const DVector& v, double s) {
  if (s < 0.0 || s > 0.0) return DVector(v.x / s, v.y / s, v.z / s);
  return DVector();
}

DVector Normalize(const DVector& v) {
  double sum = v.y * v.y + v.x * v.x;
  sum += v.z * v.z;
  const double length = std::sqrt(sum);
  if (!(length < 0.0 || length > 0.0)) return DVector();
  const double r = 1.0 / length;
  return DVector(v.x * r, v.y * r, v.z * r);
}

std::int32_t ApproxEqual(const DVector& a, const DVector& b, double tol) {
  if (std::fabs(a.x - b.x) > tol) return 0;
  if (std::fabs(a.y - b.y) > tol) return 0;
  if (std::fabs(a.z - b.z) > tol) return 0;
  return 1;
}

namespace {
// Dot product summed as y, then x, then z.
double DotYXZ(const DVector& a, const DVector& b) {
  double s = a.y * b.y;
  s += a.x * b.x;
  s += a.z * b.z;
  return s;
}
}  // namespace

DVector PerpendicularToLine(const DVector& linePoint, const DVector& direction, const DVector& p) {
  const DVector w(p.x - linePoint.x, p.y - linePoint.y, p.z - linePoint.z);
  const double dd = DotYXZ(direction, direction);
  // A zero direction has no line to measure from; its foot is taken as the line point itself.
  if (!(dd > 0.0)) return w;
  const double t = DotYXZ(direction, w) / dd;
  const DVector foot(linePoint.x + t * direction.x, linePoint.y + t * direction.y,
                     linePoint.z + t * direction.z);
  return DVector(p.x - foot.x, p.y - foot.y, p.z - foot.z);
}
