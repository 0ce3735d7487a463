/*
 * Builds segments from their ends, and Update recomputes d and len2 from those ends.
 */
#include "lines/Segment.h"

Segment Segment::FromPoints(const DVector& p0, const DVector& p1) {
  Segment s;
  s.p0 = p0;
  s.p1 = p1;
  s.Update();
  return s;
}

void Segment::Update() {
  d = Minus(p1, p0);
  len2 = Dot(d, d);
}
