/*
 * Checks the vector helpers and small value types from foundation/Vectors.h on fixed inputs. It
 * covers division and normalization, which give the zero vector when the divisor or length is zero
 * or NaN. It also covers per-axis tolerance comparison, the perpendicular offset from a line,
 * four-component point arithmetic, default values, id-pair matching and the matrix inverse.
 * Results are compared exactly, apart from the inverse's round trips, which allow 1e-12.
 */
#include "foundation/Vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares with EXPECT_EQ, so each expected value must come from the same floating-point
// operations the code performs.
void ExpectVector(const DVector& v, double x, double y, double z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

TEST(DVectorDivision, DividesPerComponentAndGivesZeroForNoDivisor) {
  ExpectVector(DVector(2, 4, 6) / 2.0, 1, 2, 3);
  ExpectVector(DVector(2, 4, 6) / -2.0, -1, -2, -3);
  // Zero, negative zero and NaN all count as no divisor and give the zero vector instead of
  // infinities or NaN.
  for (double s : {0.0, -0.0, kNaN}) ExpectVector(DVector(2, 4, 6) / s, 0, 0, 0);
}

TEST(Normalize, ScalesByTheReciprocalOfTheLength) {
  // Written as 3 * r, not 0.6, because the exact comparison holds only if Normalize multiplies by
  // the reciprocal of the length; dividing by 5 can differ in the last bit.
  const double r = 1.0 / 5.0;
  ExpectVector(Normalize(DVector(3, 4, 0)), 3 * r, 4 * r, 0);
  ExpectVector(Normalize(DVector(0, 0, 0)), 0, 0, 0);
  // A NaN component is treated like a zero length: the result is the zero vector, not NaN.
  ExpectVector(Normalize(DVector(kNaN, 1, 0)), 0, 0, 0);
  ExpectVector(Normalize(DVector(0, 0, -0.0)), 0, 0, 0);
}

struct ApproxCase {
  DVector a, b;
  double tol;
  int expected;
};

TEST(ApproxEqual, IsPerAxisAbsoluteAndInclusive) {
  // The tolerance bounds the difference on each axis alone, and a difference equal to it still
  // passes; with 0.0 only identical components match, and at 1e9 a difference of 1 fails a
  // tolerance of 0.5.
  const ApproxCase cases[] = {
      {{0, 0, 0}, {1e-5, -1e-5, 1e-5}, 1e-5, 1},  // every axis at the tolerance: equal
      {{0, 0, 0}, {0, 0, 2e-5}, 1e-5, 0},
      {{1, 2, 3}, {1, 2, 3}, 0.0, 1},
      {{1, 2, 3}, {1, 2, 3.0000001}, 0.0, 0},
      {{1e9, 0, 0}, {1e9 + 1, 0, 0}, 0.5, 0},      // not relative to the magnitude
      {{0, 0, 0}, {kNaN, 0, 0}, 1.0, 1},           // NaN never exceeds the tolerance
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApproxEqual(c.a, c.b, c.tol), c.expected)
        << "(" << c.b.x << ", " << c.b.y << ", " << c.b.z << ") tol " << c.tol;
  }
}

TEST(PerpendicularToLine, GivesTheOffsetFromTheFoot) {
  // The line runs through the origin along x, so the foot of (5, 3, 0) is (5, 0, 0), leaving the
  // offset (0, 3, 0).
  ExpectVector(PerpendicularToLine({0, 0, 0}, {2, 0, 0}, {5, 3, 0}), 0, 3, 0);
  ExpectVector(PerpendicularToLine({0, 0, 0}, {2, 0, 0}, {7, 0, 0}), 0, 0, 0);
  // From (1, 1, 0) to (4, 9, 2) is (3, 8, 2); removing the part along the direction (0, 5, 0)
  // drops the 8 and leaves (3, 0, 2).
  ExpectVector(PerpendicularToLine({1, 1, 0}, {0, 5, 0}, {4, 9, 2}), 3, 0, 2);
  // A zero direction has no line: the offset is taken from the line point itself.
  ExpectVector(PerpendicularToLine({1, 1, 1}, {0, 0, 0}, {2, 3, 4}), 1, 2, 3);
}

TEST(Point4, DifferenceSumAndDirection) {
  // Difference subtracts w as well, so two points (w 1) give a direction (w 0); Sum of a point and
  // a direction keeps w 1, and ToDirection copies x, y, z and sets w to 0.
  const Point4 d = Point4::Make(1, 2, 3, 1).Difference(Point4::Make(0, 1, 1, 1));
  EXPECT_EQ(d.x, 1); EXPECT_EQ(d.y, 1); EXPECT_EQ(d.z, 2); EXPECT_EQ(d.w, 0);
  const Point4 s = Point4::Make(1, 2, 3, 1).Sum(Point4::Make(1, 1, 1, 0));
  EXPECT_EQ(s.x, 2); EXPECT_EQ(s.y, 3); EXPECT_EQ(s.z, 4); EXPECT_EQ(s.w, 1);
  Point4 t;
  t.ToDirection(Point4::Make(4, 5, 6, 1));
  EXPECT_EQ(t.x, 4); EXPECT_EQ(t.y, 5); EXPECT_EQ(t.z, 6); EXPECT_EQ(t.w, 0);
}

TEST(ValueTypes, Defaults) {
  const Point4 p;
  // A default Point4 is the origin as a point, with w 1.
  EXPECT_EQ(p.w, 1.0);
  EXPECT_EQ(p.x + p.y + p.z, 0.0);
  const RGBA c;
  EXPECT_EQ(c.r, 0); EXPECT_EQ(c.g, 0); EXPECT_EQ(c.b, 0); EXPECT_EQ(c.a, 255);
  const LineSegment l;
  ExpectVector(l.a, 0, 0, 0);
  ExpectVector(l.b, 0, 0, 0);
}

TEST(IdPair, NoneNeverMatches) {
  const IdPair none, a{5, 7}, same{5, 7}, other{5, 8};
  // The default pair is none, which matches nothing, not even another none; Differs is the
  // opposite of Equals in every case here.
  EXPECT_FALSE(IdPair::Equals(none, none));
  EXPECT_TRUE(IdPair::Equals(a, same));
  EXPECT_FALSE(IdPair::Equals(a, other));
  EXPECT_TRUE(IdPair::Differs(none, none));
  EXPECT_FALSE(IdPair::Differs(a, same));
  EXPECT_TRUE(IdPair::Differs(a, other));
}

}  // namespace

TEST(DMatrixInverse, UndoesTheMapAndIsTheIdentityForAZeroDeterminant) {
  const float m[12] = {3, -2, 5, 0, 0, 2, 1, 0, 0, 0, 4, 1};  // axes permuted and scaled
  const DMatrix a = DMatrix::FromFloats(m);
  const DMatrix inv = a.Inverse();
  for (const DVector p : {DVector(0, 0, 0), DVector(1, 2, 3), DVector(-7, 0.5, 11)}) {
    const DVector back = inv.ApplyToPoint(a.ApplyToPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    EXPECT_NEAR(back.z, p.z, 1e-12);
  }
  // The forward map sends the origin to a.offset, so the inverse must send a.offset back to the
  // origin.
  const DVector origin = inv.ApplyToPoint(a.offset);
  EXPECT_NEAR(origin.x, 0.0, 1e-12);
  EXPECT_NEAR(origin.y, 0.0, 1e-12);
  EXPECT_NEAR(origin.z, 0.0, 1e-12);

  const float flat[12] = {1, 2, 3, 1, 0, 0, 2, 0, 0, 0, 0, 1};  // ax and ay parallel
  // These axes give a zero determinant, so Inverse returns the identity and the point comes back
  // exactly unchanged.
  const DMatrix id = DMatrix::FromFloats(flat).Inverse();
  const DVector q = id.ApplyToPoint(DVector(4, 5, 6));
  EXPECT_EQ(q.x, 4.0);
  EXPECT_EQ(q.y, 5.0);
  EXPECT_EQ(q.z, 6.0);
}
