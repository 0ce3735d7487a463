#pragma once
#include "foundation/Vectors.h"

// The geometric tests that edge lines and segments share, on a piece from a to b with its cached
// direction d = b - a and squared length len2.
struct LinePiece {
  DVector a, b, d;
  double len2 = 0.0;

  // Squared lengths below this make a piece degenerate: it has no direction to measure along.
  static constexpr double kDegenerate = 1e-15;
  // A point inside a piece keeps at least this distance from both ends, whatever the tolerance.
  static constexpr double kInsideMargin = 1e-5;

  // Line parameter of p's foot: 0 at a, 1 at b; 0 for a degenerate piece.
  double Parameter(const DVector& p) const;
  // The offset of p from its foot on the infinite line (from a for a degenerate piece).
  DVector OffsetFromLine(const DVector& p) const;
  // p's foot on the infinite line (a for a degenerate piece); it may lie outside the piece.
  DVector Project(const DVector& p) const;
  // p's offset from the line is within tol on each axis.
  bool IsOnLine(const DVector& p, double tol) const;
  // p lies on the line, is neither end within tol, and lies strictly between the ends at least
  // kInsideMargin from both.
  bool IsInside(const DVector& p, double tol) const;
};

// Cosine of the angle between two directions; 0 when either has no length.
double DirectionCosine(const DVector& mine, const DVector& other);

// The lines form an angle below about 25.8 degrees, either way round.
inline bool DirectionsParallel(const DVector& mine, const DVector& other) {
  const double c = DirectionCosine(mine, other);
  return c > 0.9 || c < -0.9;
}

// The directions agree within about 8.1 degrees.
inline bool DirectionsSame(const DVector& mine, const DVector& other) {
  return DirectionCosine(mine, other) > 0.99;
}
