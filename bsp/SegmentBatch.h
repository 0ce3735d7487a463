#pragma once
#include "foundation/Vectors.h"
#include "foundation/stack"

class BSPPolyObj;

// One filed line list: the pieces of one object under one bucket style. World points until the
// bucket list is projected, then pixels (x right, y down) with the camera depth in z.
struct SegmentBatch {
  const BSPPolyObj* source = nullptr;  // identity only; never dereferenced
  Stack<LineSegment> segments;
  // Of a fill's list: the stretches of its border that bound the area without being a line of
  // it (the frame's edge, the outline of what lies in front). The fill reaches them; its outline
  // is not drawn along them.
  Stack<LineSegment> unstroked;
};
