#pragma once
#include <cstdint>

#include "host/GeSortAndSearch.h"

class BSPPolygon;

// A polygon and its projected screen area, the order in which polygons enter a beam tree.
// Sorting moves only these records, never the polygons.
struct BSPSortEntry {
  BSPPolygon* polygon = nullptr;
  float key = 0.0f;
};

// Orders sort entries by key, largest first; equal keys come in no defined order.
class BSPPolySort : public GeSortAndSearch {
 public:
  // 1 when b's key is larger than a's, -1 when smaller, else 0.
  static std::int32_t Compare(const BSPSortEntry& a, const BSPSortEntry& b) {
    return b.key > a.key ? 1 : b.key < a.key ? -1 : 0;
  }
  int Compare(const void* a, const void* b) override {
    return Compare(*static_cast<const BSPSortEntry*>(a), *static_cast<const BSPSortEntry*>(b));
  }

  // Compare's order, with the comparison made in place: the frame sorts every polygon it draws.
  void Sort(BSPSortEntry* entries, std::int32_t count) {
    SortTyped(entries, count, [](const BSPSortEntry& a, const BSPSortEntry& b) {
      return Compare(a, b);
    });
  }
};
