#pragma once
#include "foundation/Vectors.h"
#include "lines/LinePiece.h"

// A line piece of the segment set, made from and turned back into a LineSegment.
struct Segment {
  DVector p0;
  DVector p1;
  DVector d;          // p1 - p0
  double len2 = 0.0;  // d . d

  static Segment FromLineSegment(const LineSegment& s) { return FromPoints(s.a, s.b); }
  static Segment FromPoints(const DVector& p0, const DVector& p1);

  // Recomputes the direction and squared length from the ends; call after moving an end.
  void Update();
  Segment& Assign(const Segment& other) { return *this = other; }

  DVector OffsetFromLine(const DVector& p) const { return Piece().OffsetFromLine(p); }
  bool IsOnLine(const DVector& p, double tol) const { return Piece().IsOnLine(p, tol); }
  bool IsInside(const DVector& p, double tol) const { return Piece().IsInside(p, tol); }
  bool IsParallel(const Segment& other) const { return DirectionsParallel(d, other.d); }
  bool IsSameDirection(const Segment& other) const { return DirectionsSame(d, other.d); }
  DVector Project(const DVector& p) const { return Piece().Project(p); }

  LineSegment ToLineSegment() const { return LineSegment{p0, p1}; }
  LinePiece Piece() const { return LinePiece{p0, p1, d, len2}; }
};
