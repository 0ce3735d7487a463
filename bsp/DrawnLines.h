#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"
#include "lines/BoxGrid.h"
#include "lines/SegmentSet.h"

// The lines a frame has drawn so far, within a tolerance: each new list first loses what is
// drawn already, and what remains counts as drawn from then on.
//
// A subtraction only ever cuts a piece with a drawn piece that lies within a few tolerances of
// it, so each list is cut with just the drawn pieces near it, found in a grid of their screen
// boxes and taken in the order they were drawn. That gives what a subtraction of everything
// drawn gives, at a cost that follows the list and its surroundings instead of the whole frame.
class DrawnLines {
 public:
  explicit DrawnLines(double tolerance);

  // Replaces list by what is not drawn yet and counts that as drawn.
  void Draw(Stack<LineSegment>& list);

  // Test hook: cut with every drawn piece, as a plain subtraction does.
  void SetCutWithAll(bool all) { cutWithAll_ = all; }

  std::int32_t Count() const { return drawn_.items.count; }

 private:
  bool GatherNear(const Stack<LineSegment>& list, Stack<std::int32_t>& near);

  SegmentSet drawn_;
  SegmentSet cut_;  // the drawn pieces near the list being drawn
  BoxGrid grid_;
  bool cutWithAll_ = false;
};
