#pragma once
#include <cstdint>

#include "bsp/BSPEdge.h"
#include "foundation/Vectors.h"
#include "foundation/stack"

// The work record of one piece while the joiner runs.
struct JoinRecord {
  std::int32_t freeA = 0;  // the first end (from) may be joined
  std::int32_t freeB = 0;  // the second end (to) may be joined
  BSPEdge line;
  double distA = 0.0;  // |from| as first made: the first end's key in the bucket index
  double distB = 0.0;  // |to| as first made
};

// Joins, in place, pieces that continue one another head to tail on one straight line: a piece
// whose first end meets the second end of another (or the other way round) absorbs it when both
// leave the meeting point in opposite directions (within about 2.56 degrees) and the meeting
// point lies within 1e-5 of the line through the far ends. Ends at a fixed point are never joined
// across. The absorbing piece keeps its own flags and plane.
void JoinLineFragments(Stack<BSPEdge>& pieces, const Stack<Point4>& fixedPoints);
void JoinAllLineFragments(Stack<BSPEdge>& pieces);

// 1 when x, y, z and w each differ by at most 1e-5.
std::int32_t Point4ApproxEqual(const Point4& a, const Point4& b);
