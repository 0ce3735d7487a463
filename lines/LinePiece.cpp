/*
 * Measures points against the piece from a to b: Parameter places a point's foot along d, Project
 * and OffsetFromLine build on it, and IsOnLine and IsInside add the tolerance tests.
 */
#include "lines/LinePiece.h"

#include <cmath>

double LinePiece::Parameter(const DVector& p) const {
  if (len2 < kDegenerate) return 0.0;
  // The foot's parameter is d·(p − a) / len2; for a = (0,0,0), b = (2,0,0) and p = (1,5,0) this
  // gives 2 / 4 = 0.5.
  return Dot(d, Minus(p, a)) / len2;
}

DVector LinePiece::Project(const DVector& p) const {
  const double t = Parameter(p);
  return DVector(a.x + t * d.x, a.y + t * d.y, a.z + t * d.z);
}

DVector LinePiece::OffsetFromLine(const DVector& p) const {
  const DVector foot = Project(p);
  return Minus(p, foot);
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
  // along runs from a to the foot and rest from the foot to b, so both must clear kInsideMargin.
  const DVector along(t * d.x, t * d.y, t * d.z);
  const DVector rest = Minus(d, along);
  return Length(along) >= kInsideMargin && Length(rest) >= kInsideMargin;
}

double DirectionCosine(const DVector& mine, const DVector& other) {
  const DVector u = other / Length(other);
  const DVector v = Normalize(mine);
  return Dot(u, v);
}
