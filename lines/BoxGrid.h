#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"

// An axis-aligned box in world space.
struct Box {
  DVector lo, hi;
};

// A spatial hash of boxes in cubic cells: each id is filed under every cell its box overlaps, so
// the ids whose boxes may meet a query box are found by visiting the query's cells. Boxes that
// cover too many cells, or are not finite, go to a list that every visit includes. Ids are never
// taken out; the user skips the ones it no longer has. A user may file its ids in separate
// layers (its own classes of ids) that share the table; a visit then reads one layer's cells.
class BoxGrid {
 public:
  static constexpr std::int64_t kMaxCells = 64;

  void Reset(double cellSize);
  void Clear();
  void Insert(std::int32_t id, const Box& box, std::int32_t layer = 0);

  // The ids filed as too large for the cells, which every visit includes.
  const Stack<std::int32_t>& Large() const { return large_; }

  // The cells a box overlaps, alike on every layer.
  struct CellRange {
    std::int32_t lo[3], hi[3];
  };
  // False when the box covers too many cells or is not finite: a visit would answer false.
  bool RangeOf(const Box& box, CellRange& r) const;
  // Appends the table slots of the layer's cells within r that hold ids, and answers how many
  // ids they hold together; -1 when a slot could not be stored. A user that both counts and
  // visits the ids near a box searches the table once this way.
  std::int64_t FindCells(const CellRange& r, std::int32_t layer, Stack<std::int32_t>& cells) const;
  // Calls visit(id) for every id of a cell FindCells answered.
  template <typename Visit>
  void ForEachInCell(std::int32_t cell, Visit&& visit) const {
    for (std::int32_t n = table_.data[cell].head; n >= 0; n = nodes_.data[n].next)
      visit(nodes_.data[n].id);
  }

  // Calls visit(id) for every id filed in a cell that box overlaps and every large one; an id
  // can come more than once. Visits nothing and answers false when the box itself covers too
  // many cells or is not finite, so the user falls back to another way.
  template <typename Visit>
  bool ForEachNear(const Box& box, Visit&& visit, std::int32_t layer = 0) const {
    CellRange r;
    if (!RangeOf(box, r)) return false;
    for (std::int32_t k = 0; k < large_.count; ++k) visit(large_.data[k]);
    ForEachInCells(r, layer, visit);
    return true;
  }

 private:
  template <typename Visit>
  void ForEachInCells(const CellRange& r, std::int32_t layer, Visit&& visit) const {
    for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
      for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
        for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
          const std::int32_t c = FindCell(x, y, z, layer);
          if (c >= 0) ForEachInCell(c, visit);
        }
  }

  struct Cell {
    std::int32_t x = 0, y = 0, z = 0, layer = 0;
    std::int32_t head = -1;  // first node; -1 for an unused slot
    std::int32_t size = 0;   // the nodes of its list
  };
  struct Node {
    std::int32_t id = 0;
    std::int32_t next = -1;
  };
  std::int32_t CellCoordinate(double v) const;
  std::int32_t FindCell(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t layer) const;
  std::int32_t FindOrAddCell(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t layer);
  bool Grow();

  Stack<Cell> table_;  // open addressing, a power of two in size
  Stack<Node> nodes_;
  Stack<std::int32_t> large_;
  std::int32_t usedCells_ = 0;
  double inverseCell_ = 1.0;
};
