#pragma once
#include <cstdint>

#include "bsp/BSPEdge.h"
#include "foundation/Vectors.h"
#include "lines/LinePiece.h"

// A line piece of the edge set: two homogeneous ends (w carried along untouched) and an id, which
// for a piece made from a polygon edge is that edge's flag word, so it comes back out with it.
struct EdgeLine {
  Point4 a;
  Point4 b;
  std::int32_t id = 0;
  DVector dir;         // b - a over x, y and z
  double len2 = 0.0;   // dir . dir
  std::int32_t kind = 0;  // 0 default or from an edge, 1 from two points

  static EdgeLine FromBSPEdge(const BSPEdge& e);
  static EdgeLine FromPoints(const Point4& a, const Point4& b, std::int32_t id);

  // Recomputes the direction and squared length from the ends; call after moving an end.
  void Update();
  EdgeLine& Assign(const EdgeLine& other) { return *this = other; }

  DVector OffsetFromLine(const DVector& p) const { return Piece().OffsetFromLine(p); }
  bool IsOnLine(const DVector& p, double tol) const { return Piece().IsOnLine(p, tol); }
  bool IsInside(const DVector& p, double tol) const { return Piece().IsInside(p, tol); }
  bool IsParallel(const EdgeLine& other) const { return DirectionsParallel(dir, other.dir); }
  bool IsSameDirection(const EdgeLine& other) const { return DirectionsSame(dir, other.dir); }
  DVector Project(const DVector& p) const { return Piece().Project(p); }

  // Both ends, the id as flag word and no beam plane.
  void ToBSPEdge(BSPEdge& out) const;

  DVector A() const { return XYZ(a); }
  DVector B() const { return XYZ(b); }
  LinePiece Piece() const { return LinePiece{A(), B(), dir, len2}; }
};
