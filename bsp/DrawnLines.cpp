#include "bsp/DrawnLines.h"

#include <algorithm>
#include <cmath>

#include "export/OutOfMemory.h"
#include "lines/PieceIndex.h"

namespace {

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
}

// The drawn pieces whose boxes come near a piece of the list, in drawing order. False when a
// piece of the list is too large or not finite for the grid: then every drawn piece is near.
bool DrawnLines::GatherNear(const Stack<LineSegment>& list, Stack<std::int32_t>& near) {
  const double margin = kReachInTolerances * drawn_.tolerance;
  const std::int32_t n = drawn_.items.count;
  if (seen_.capacity < n) seen_.Reserve(n > seen_.capacity * 2 ? n : seen_.capacity * 2);  // grows geometrically
  seen_.SetCount(n);
  if (seen_.count != n) return false;
  ++stamp_;
  for (std::int32_t i = 0; i < list.count; ++i) {
    const Box box = ScreenBox(list.data[i], margin);
    const bool answered = grid_.ForEachNear(box, [&](std::int32_t id) {
      if (seen_.data[id] == stamp_) return;
      const Segment& d = drawn_.items.data[id];
      if (!BoxesMeet(box, ScreenBox(LineSegment{d.p0, d.p1}, 0.0))) return;
      seen_.data[id] = stamp_;
      near.Push(id);
    });
    if (!answered) return false;
  }
  std::sort(near.data, near.data + near.count);
  return !IsOutOfMemory();
}

// Files the drawn pieces in cells about twice their mean length on screen, so that a cell holds
// a few of them however densely they lie; filed anew whenever their number has doubled.
void DrawnLines::File(std::int32_t from) {
  const std::int32_t n = drawn_.items.count;
  if (n >= 2 * filedAt_ || filedAt_ == 0) {
    double total = 0.0;
    std::int32_t finite = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      const Segment& d = drawn_.items.data[k];
      const double length = std::hypot(d.p1.x - d.p0.x, d.p1.y - d.p0.y);
      if (std::isfinite(length)) {
        total += length;
        ++finite;
      }
    }
    double cell = finite > 0 ? 2.0 * total / finite : 1.0;
    const double least = 2.0 * kReachInTolerances * drawn_.tolerance;
    if (!(cell >= least)) cell = least;
    if (!std::isfinite(cell) || !(cell > 0.0)) cell = 1.0;
    grid_.Reset(cell);
    filedAt_ = n;
    from = 0;
  }
  for (std::int32_t k = from; k < n; ++k) {
    const Segment& d = drawn_.items.data[k];
    grid_.Insert(k, ScreenBox(LineSegment{d.p0, d.p1}, 0.0));
  }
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
  const std::int32_t from = drawn_.items.count;
  for (std::int32_t i = 0; i < list.count; ++i) drawn_.Add(Segment::FromLineSegment(list.data[i]));
  File(from);
}
