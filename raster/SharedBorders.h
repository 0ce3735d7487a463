#pragma once
#include "foundation/Vectors.h"
#include "foundation/stack"

// Keeps, of the border runs two regions walk, one copy of each run that appears more than once
// (the same two end points, exactly, in either order) and drops every run that appears once.
// Of the n copies of a run the one kept is the (n-1)-th in list order, and the kept runs stay
// in their list order. Sorts by end points, so the cost grows with n log n. False (the list
// unchanged) when memory ran out.
bool KeepSharedBorders(Stack<LineSegment>& segments);
