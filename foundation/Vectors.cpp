#include "foundation/Vectors.h"

#include <cmath>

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

DMatrix DMatrix::FromFloats(const float m[12]) {
  DMatrix r;
  r.offset = DVector(m[0], m[1], m[2]);
  r.ax = DVector(m[3], m[4], m[5]);
  r.ay = DVector(m[6], m[7], m[8]);
  r.az = DVector(m[9], m[10], m[11]);
  return r;
}

DVector DMatrix::ApplyToDirection(const DVector& d) const {
  return DVector(d.x * ax.x + d.y * ay.x + d.z * az.x, d.x * ax.y + d.y * ay.y + d.z * az.y,
                 d.x * ax.z + d.y * ay.z + d.z * az.z);
}

DVector DMatrix::ApplyToPoint(const DVector& p) const {
  const DVector v = ApplyToDirection(p);
  return DVector(offset.x + v.x, offset.y + v.y, offset.z + v.z);
}

double DMatrix::Determinant() const {
  // Columns ax, ay, az: expansion along the first column.
  return ax.x * (ay.y * az.z - az.y * ay.z) - ay.x * (ax.y * az.z - az.y * ax.z) +
         az.x * (ax.y * ay.z - ay.y * ax.z);
}

DMatrix DMatrix::Inverse() const {
  const double det = Determinant();
  if (det == 0.0) return DMatrix();
  // Rows of the inverse are the cross products of the columns, over the determinant; stored back
  // as columns of the result.
  DMatrix r;
  r.ax = DVector((ay.y * az.z - az.y * ay.z) / det, (az.y * ax.z - ax.y * az.z) / det,
                 (ax.y * ay.z - ay.y * ax.z) / det);
  r.ay = DVector((az.x * ay.z - ay.x * az.z) / det, (ax.x * az.z - az.x * ax.z) / det,
                 (ay.x * ax.z - ax.x * ay.z) / det);
  r.az = DVector((ay.x * az.y - az.x * ay.y) / det, (az.x * ax.y - ax.x * az.y) / det,
                 (ax.x * ay.y - ay.x * ax.y) / det);
  const DVector o = r.ApplyToDirection(offset);
  r.offset = DVector(-o.x, -o.y, -o.z);
  return r;
}
