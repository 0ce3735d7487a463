#include "bsp/DrawnLines.h"

#include <algorithm>
#include <cmath>

#include "export/OutOfMemory.h"

namespace {

// Screen cells of 8 pixels: a typical drawn edge covers a few of them.
constexpr double kCellPixels = 8.0;
// How near, in tolerances, a drawn piece must come to a piece of the list to cut it: a cut needs
// both ends of one on the other's line within the tolerance, and an end or its foot within the
// tolerance of the other's extent; twice the room of that is kept.
constexpr double kReachInTolerances = 8.0;

// The piece's box on screen, depth left out: the grid only narrows, and depth may run far.
Box ScreenBox(const LineSegment& s, double margin) {
  const double scale = std::fmax(std::fmax(std::fabs(s.a.x), std::fabs(s.b.x)), std::fmax(std::fabs(s.a.y), std::fabs(s.b.y)));
  const double grow = margin + 1e-9 * (1.0 + scale);
  return Box{DVector(std::fmin(s.a.x, s.b.x) - grow, std::fmin(s.a.y, s.b.y) - grow, 0.0),
             DVector(std::fmax(s.a.x, s.b.x) + grow, std::fmax(s.a.y, s.b.y) + grow, 0.0)};
}

}  // namespace

DrawnLines::DrawnLines(double tolerance) {
  drawn_.mode = SegmentSet::kMerge;
  drawn_.tolerance = tolerance;
  cut_.mode = SegmentSet::kMerge;
  cut_.tolerance = tolerance;
  grid_.Reset(kCellPixels);
}

// The drawn pieces whose boxes come near a piece of the list, in drawing order. False when a
// piece of the list is too large or not finite for the grid: then every drawn piece is near.
bool DrawnLines::GatherNear(const Stack<LineSegment>& list, Stack<std::int32_t>& near) {
  const double margin = kReachInTolerances * drawn_.tolerance;
  for (std::int32_t i = 0; i < list.count; ++i) {
    const bool answered = grid_.ForEachNear(ScreenBox(list.data[i], margin), [&](std::int32_t id) { near.Push(id); });
    if (!answered) return false;
  }
  std::sort(near.data, near.data + near.count);
  std::int32_t kept = 0;
  for (std::int32_t k = 0; k < near.count; ++k)
    if (kept == 0 || near.data[kept - 1] != near.data[k]) near.data[kept++] = near.data[k];
  while (near.count > kept) near.Pop();
  return !IsOutOfMemory();
}

void DrawnLines::Draw(Stack<LineSegment>& list) {
  if (list.count > 0 && drawn_.items.count > 0) {
    Stack<std::int32_t> near;
    if (cutWithAll_ || !GatherNear(list, near)) {
      drawn_.SubtractFrom(list);
    } else if (near.count > 0) {
      cut_.items.Clear();
      cut_.items.Reserve(near.count);
      for (std::int32_t k = 0; k < near.count; ++k) cut_.Add(drawn_.items.data[near.data[k]]);
      cut_.SubtractFrom(list);
      cut_.items.Clear();
    }
  }
  for (std::int32_t i = 0; i < list.count; ++i) {
    const std::int32_t id = drawn_.items.count;
    drawn_.Add(Segment::FromLineSegment(list.data[i]));
    if (drawn_.items.count > id) grid_.Insert(id, ScreenBox(list.data[i], 0.0));
  }
}
