#pragma once
#include "bsp/BSPView.h"

struct ExportSettings;

// Distance, and window on the coordinate sums, below which points of different objects weld.
constexpr double kWeldDistance = 0.003;

// Moves nearly coincident points of different objects with overlapping boxes onto their
// midpoints. Points of one object are never welded to each other. A cancel stops at once; what
// was welded stays.
void WeldObjects(BSPObjectList& objects, const ExportSettings* settings);
