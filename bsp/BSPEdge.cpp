/*
 * Reverses an edge's direction and beam plane, and drops w to make a segment.
 */
#include "bsp/BSPEdge.h"

void BSPEdge::Flip() {
  const Point4 first = from;
  from = to;
  to = first;
  beamPlane = Point4::Make(-beamPlane.x, -beamPlane.y, -beamPlane.z, -beamPlane.w);
}

LineSegment BSPEdge::ToLineSegment() const {
  LineSegment s;
  s.a = XYZ(from);
  s.b = XYZ(to);
  return s;
}
