#include "lines/LinePiece.h"

#include <cmath>

namespace {
double Dot(const DVector& u, const DVector& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
double Length(const DVector& v) { return std::sqrt(Dot(v, v)); }
}  // namespace

double LinePiece::Parameter(const DVector& p) const {
  if (len2 < kDegenerate) return 0.0;
  return Dot(d, DVector(p.x - a.x, p.y - a.y, p.z - a.z)) / len2;
}

DVector LinePiece::Project(const DVector& p) const {
  const double t = Parameter(p);
  return DVector(a.x + t * d.x, a.y + t * d.y, a.z + t * d.z);
}

DVector LinePiece::OffsetFromLine(const DVector& p) const {
  const DVector foot = Project(p);
  return DVector(p.x - foot.x, p.y - foot.y, p.z - foot.z);
}

bool LinePiece::IsOnLine(const DVector& p, double tol) const {
  const DVector o = OffsetFromLine(p);
  return std::fabs(o.x) <= tol && std::fabs(o.y) <= tol && std::fabs(o.z) <= tol;
}

bool LinePiece::IsInside(const DVector& p, double tol) const {
  if (!IsOnLine(p, tol)) return false;
  if (ApproxEqual(p, a, tol) || ApproxEqual(p, b, tol)) return false;
  const double t = Parameter(p);
  if (!(t > 0.0 && t < 1.0)) return false;
  const DVector along(t * d.x, t * d.y, t * d.z);
  const DVector rest(d.x - along.x, d.y - along.y, d.z - along.z);
  return Length(along) >= kInsideMargin && Length(rest) >= kInsideMargin;
}

double DirectionCosine(const DVector& mine, const DVector& other) {
  const DVector u = other / Length(other);
  const DVector v = Normalize(mine);
  return Dot(u, v);
}
