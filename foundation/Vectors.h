#pragma once
#include <cmath>
#include <cstdint>

// The small value types every stage keeps its geometry and colours in. Plain records, copied
// field by field, owning nothing.

// Points and directions in world, camera and screen space.
struct DVector {
  double x = 0.0, y = 0.0, z = 0.0;

  DVector() = default;
  DVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
};

// v divided by s per component; (0, 0, 0) when s is 0, -0 or not a number. Inline: every unit
// normal of the renderer's planes goes through it.
inline DVector operator/(const DVector& v, double s) {
  if (s < 0.0 || s > 0.0) return DVector(v.x / s, v.y / s, v.z / s);
  return DVector();
}

// v scaled to length 1; (0, 0, 0) when the length is 0 or not a number. Inline: the raster
// styles call it several times for every pixel they shade.
inline DVector Normalize(const DVector& v) {
  double sum = v.y * v.y + v.x * v.x;
  sum += v.z * v.z;
  const double length = std::sqrt(sum);
  if (!(length < 0.0 || length > 0.0)) return DVector();
  const double r = 1.0 / length;
  return DVector(v.x * r, v.y * r, v.z * r);
}

// a - b.
inline DVector Minus(const DVector& a, const DVector& b) {
  return DVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

// a × b by the right-hand rule.
inline DVector Cross(const DVector& a, const DVector& b) {
  return DVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The dot product summed x, then y, then z. Results are compared bit for bit across the
// renderers, so a site that sums in another order keeps its own expression.
inline double Dot(const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline double Length(const DVector& v) { return std::sqrt(Dot(v, v)); }

// The point a + t·(b - a) on the way from a (t = 0) to b (t = 1).
inline DVector Lerp(const DVector& a, const DVector& b, double t) {
  return DVector(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// v at unit length by dividing by its length (three divisions, unlike Normalize's one division
// and three multiplications, so the two may differ in the last bit); a zero length gives
// (0, 0, 0). Always inline: a triangle's plane takes thirteen of them, and a call each costs more
// than the division.
[[gnu::always_inline]] inline DVector Unit(const DVector& v) { return v / Length(v); }

// 1 when a and b differ by at most tol on every axis (absolute, inclusive, per axis), else 0.
// Inline: the line sets and the face net ask it in their innermost loops.
inline std::int32_t ApproxEqual(const DVector& a, const DVector& b, double tol) {
  if (std::fabs(a.x - b.x) > tol) return 0;
  if (std::fabs(a.y - b.y) > tol) return 0;
  if (std::fabs(a.z - b.z) > tol) return 0;
  return 1;
}

// The offset of p from its foot on the line through linePoint along direction: perpendicular to
// the direction, its length is p's distance from the line. A zero direction has no line, and the
// offset is then taken from linePoint itself: p - linePoint.
DVector PerpendicularToLine(const DVector& linePoint, const DVector& direction, const DVector& p);

// Colours (channels nominally 0 to 1) and the float vectors the host hands over.
struct FVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  FVector() = default;
  FVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// A point (w = 1) or a direction (w = 0); the same four numbers also hold a plane a, b, c, d.
struct Point4 {
  double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

  Point4() = default;
  static Point4 Make(double x, double y, double z, double w) {
    Point4 p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.w = w;
    return p;
  }
  // The direction from other to this (w = 0); the operands' w is ignored.
  Point4 Difference(const Point4& other) const { return Make(x - other.x, y - other.y, z - other.z, 0.0); }
  // This point moved by d (w = 1); the operands' w is ignored.
  Point4 Sum(const Point4& d) const { return Make(x + d.x, y + d.y, z + d.z, 1.0); }
  // This becomes the direction (p.x, p.y, p.z, 0).
  void ToDirection(const Point4& p) { *this = Make(p.x, p.y, p.z, 0.0); }
};

// The x, y and z of p, its w dropped.
inline DVector XYZ(const Point4& p) { return DVector(p.x, p.y, p.z); }

// The plane's value at q over all four components: a point (w = 1) or a direction (w = 0).
inline double PlaneValue(const Point4& plane, const Point4& q) {
  return plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
}

// The plane's value at the point p, whatever p's w: a·x + b·y + c·z + d.
inline double PlaneValueAtPoint(const Point4& plane, const Point4& p) {
  return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// All four components negated: the same plane facing the other way.
inline Point4 Negated(const Point4& p) { return Point4::Make(-p.x, -p.y, -p.z, -p.w); }

// A line piece from a to b.
struct LineSegment {
  DVector a, b;
};

// A colour as four bytes in this order.
struct RGBA {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// The identity of a host object, or one fresh from the host; (0, 0) means none.
struct IdPair {
  std::int32_t lo = 0, hi = 0;

  bool IsNone() const { return lo == 0 && hi == 0; }
  // True only when neither pair is (0, 0) and both words agree: two "none" never match.
  static bool Equals(const IdPair& a, const IdPair& b) {
    return !a.IsNone() && !b.IsNone() && a.lo == b.lo && a.hi == b.hi;
  }
  static bool Differs(const IdPair& a, const IdPair& b) { return !Equals(a, b); }
};

// An affine map: the offset and the images ax, ay, az of the unit x, y and z directions. A point p
// maps to offset + p.x·ax + p.y·ay + p.z·az. The identity by default.
struct DMatrix {
  DVector offset{0.0, 0.0, 0.0};
  DVector ax{1.0, 0.0, 0.0};
  DVector ay{0.0, 1.0, 0.0};
  DVector az{0.0, 0.0, 1.0};

  // The host's twelve floats (offset, ax, ay, az), widened to doubles.
  static DMatrix FromFloats(const float m[12]);
  // p mapped as a point (with the offset) and as a direction (without it).
  DVector ApplyToPoint(const DVector& p) const;
  DVector ApplyToDirection(const DVector& d) const;
  // Determinant of the 3×3 part whose columns are ax, ay, az.
  double Determinant() const;
  // The exact affine inverse: the adjugate of the 3×3 part over its determinant, offset the inverse
  // applied to -offset. The identity when the determinant is exactly 0.
  DMatrix Inverse() const;
};
