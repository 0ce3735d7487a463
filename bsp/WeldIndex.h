#pragma once
#include "foundation/Vectors.h"
#include "host/GeSortAndSearch.h"

// One point of an object's weld index: the point and the sum of its coordinates when the index
// was made.
struct WeldIndexEntry {
  Point4* point = nullptr;
  double key = 0.0;
};

// Orders weld index entries by ascending key.
class RundungsSort : public GeSortAndSearch {
 public:
  int Compare(const void* a, const void* b) override;
  void Sort(WeldIndexEntry* entries, int count) { GeSortAndSearch::Sort(entries, count, sizeof *entries); }
};
