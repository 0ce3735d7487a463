#pragma once
#include <cmath>

#include "foundation/Vectors.h"

// The few vector operations the renderer's geometry repeats.
namespace geom {

inline DVector XYZ(const Point4& p) { return DVector(p.x, p.y, p.z); }
inline DVector Minus(const DVector& a, const DVector& b) {
  return DVector(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline DVector Cross(const DVector& a, const DVector& b) {
  return DVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline double Dot(const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const DVector& v) { return std::sqrt(Dot(v, v)); }
// Unit length by dividing by the length; a zero length gives (0, 0, 0). Always inline: a
// triangle's plane takes thirteen of them, and a call each costs more than the division.
[[gnu::always_inline]] inline DVector Unit(const DVector& v) { return v / Length(v); }
// The plane's value at q over all four components: a point (w = 1) or a direction (w = 0).
inline double PlaneValue(const Point4& plane, const Point4& q) {
  return plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
}
inline Point4 Negated(const Point4& p) { return Point4::Make(-p.x, -p.y, -p.z, -p.w); }

}  // namespace geom
