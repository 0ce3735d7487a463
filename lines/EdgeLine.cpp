/*
 * Builds edge-set line pieces from a polygon edge or from two points, caches their direction and
 * squared length, and writes them back as edges.
 */
#include "lines/EdgeLine.h"

EdgeLine EdgeLine::FromBSPEdge(const BSPEdge& e) {
  EdgeLine piece;
  piece.a = e.from;
  piece.b = e.to;
  // ToBSPEdge casts it back, so the flag word returns unchanged.
  piece.id = static_cast<std::int32_t>(e.flags);
  piece.Update();
  return piece;
}

EdgeLine EdgeLine::FromPoints(const Point4& a, const Point4& b, std::int32_t id) {
  EdgeLine piece;
  piece.a = a;
  piece.b = b;
  piece.id = id;
  piece.kind = 1;
  piece.Update();
  return piece;
}

void EdgeLine::Update() {
  dir = Minus(B(), A());
  len2 = Dot(dir, dir);
}

void EdgeLine::ToBSPEdge(BSPEdge& out) const {
  out.from = a;
  out.to = b;
  out.flags = static_cast<std::uint32_t>(id);
  out.beamPlane = ZeroPlane();
}
