#include "lines/Segment.h"

Segment Segment::FromPoints(const DVector& p0, const DVector& p1) {
  Segment s;
  s.p0 = p0;
  s.p1 = p1;
  s.Update();
  return s;
}

void Segment::Update() {
  d = DVector(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
  len2 = d.x * d.x + d.y * d.y + d.z * d.z;
}
