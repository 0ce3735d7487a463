/*
 * Files integer ids in a spatial hash of cubic cells and finds the ids near a box. Insert and
 * every find map a box to the same range of cells. Each used cell is a slot of an open-addressed
 * table keyed by its coordinates and layer, and heads a list of nodes linked by index. Nothing is
 * removed, so slots need no deleted marks.
 */
#include "lines/BoxGrid.h"

#include <cmath>

namespace {

// Cell coordinates are clamped to this, so each fits an int32 and hi - lo + 1 cannot overflow.
constexpr double kCoordinateLimit = 1073741824.0;  // 2^30 cells either way

// Mixes the four coordinates into one word; the last step folds high bits down, because only the
// low bits survive the table mask.
std::uint32_t HashCell(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t layer) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u;
  h ^= static_cast<std::uint32_t>(y) * 19349663u;
  h ^= static_cast<std::uint32_t>(z) * 83492791u;
  h ^= static_cast<std::uint32_t>(layer) * 2654435761u;
  return h ^ (h >> 15);
}

bool Finite(const DVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void BoxGrid::Reset(double cellSize) {
  Clear();
  // A non-finite, zero or negative size falls back to cells of 1, as does a tiny size whose
  // inverse overflows.
  inverseCell_ = std::isfinite(cellSize) && cellSize > 0.0 ? 1.0 / cellSize : 1.0;
  if (!std::isfinite(inverseCell_)) inverseCell_ = 1.0;
}

void BoxGrid::Clear() {
  table_.Clear();
  nodes_.Clear();
  large_.Clear();
  usedCells_ = 0;
}

std::int32_t BoxGrid::CellCoordinate(double v) const {
  // Example: cell size 0.5 gives inverseCell_ 2, so 1.3 falls in cell 2 and -0.1 in cell -1.
  double c = std::floor(v * inverseCell_);
  if (c < -kCoordinateLimit) c = -kCoordinateLimit;
  if (c > kCoordinateLimit) c = kCoordinateLimit;
  return static_cast<std::int32_t>(c);
}

bool BoxGrid::RangeOf(const Box& box, CellRange& r) const {
  if (!Finite(box.lo) || !Finite(box.hi)) return false;
  const double lo[3] = {box.lo.x, box.lo.y, box.lo.z};
  const double hi[3] = {box.hi.x, box.hi.y, box.hi.z};
  // The count is checked after each axis, so a 10 by 10 range stops at the second axis (100 > 64)
  // before the third can multiply further.
  std::int64_t cells = 1;
  for (int k = 0; k < 3; ++k) {
    r.lo[k] = CellCoordinate(lo[k]);
    r.hi[k] = CellCoordinate(hi[k]);
    if (r.hi[k] < r.lo[k]) return false;
    cells *= static_cast<std::int64_t>(r.hi[k]) - r.lo[k] + 1;
    if (cells > kMaxCells) return false;
  }
  return true;
}

std::int32_t BoxGrid::FindCell(std::int32_t x, std::int32_t y, std::int32_t z,
                              std::int32_t layer) const {
  // Probing stops at the first unused slot; FindOrAddCell keeps at least half the slots unused, so
  // the loop ends.
  if (table_.count == 0) return -1;
  const std::uint32_t mask = static_cast<std::uint32_t>(table_.count) - 1;
  for (std::uint32_t h = HashCell(x, y, z, layer) & mask;; h = (h + 1) & mask) {
    const Cell& c = table_.data[h];
    if (c.head < 0) return -1;
    if (c.x == x && c.y == y && c.z == z && c.layer == layer) return static_cast<std::int32_t>(h);
  }
}

std::int32_t BoxGrid::FindOrAddCell(std::int32_t x, std::int32_t y, std::int32_t z,
                                    std::int32_t layer) {
  // With 64 slots the 32nd cell still fits, since (31 + 1) * 2 = 64; the 33rd grows the table to
  // 128.
  if ((usedCells_ + 1) * 2 > table_.count && !Grow()) return -1;
  const std::uint32_t mask = static_cast<std::uint32_t>(table_.count) - 1;
  for (std::uint32_t h = HashCell(x, y, z, layer) & mask;; h = (h + 1) & mask) {
    const Cell& c = table_.data[h];
    if (c.head < 0) return static_cast<std::int32_t>(h);  // unused: the caller files a node here
    if (c.x == x && c.y == y && c.z == z && c.layer == layer) return static_cast<std::int32_t>(h);
  }
}

bool BoxGrid::Grow() {
  // Starting at 64 and doubling keeps the size a power of two for the mask.
  const std::int32_t size = table_.count == 0 ? 64 : table_.count * 2;
  if (size <= 0) return false;
  Stack<Cell> bigger;
  bigger.SetCount(size);
  // A short count means the storage could not be had; the old table stays.
  if (bigger.count != size) return false;
  const std::uint32_t mask = static_cast<std::uint32_t>(size) - 1;
  for (std::int32_t k = 0; k < table_.count; ++k) {
    const Cell& c = table_.data[k];
    if (c.head < 0) continue;
    std::uint32_t h = HashCell(c.x, c.y, c.z, c.layer) & mask;
    while (bigger.data[h].head >= 0) h = (h + 1) & mask;
    bigger.data[h] = c;
  }
  // Hand the new storage over instead of copying it once more.
  table_.Clear();
  table_.count = bigger.count;
  table_.capacity = bigger.capacity;
  table_.data = bigger.data;
  bigger.count = bigger.capacity = 0;
  bigger.data = nullptr;
  return true;
}

void BoxGrid::Insert(std::int32_t id, const Box& box, std::int32_t layer) {
  CellRange r;
  if (!RangeOf(box, r)) {
    large_.Push(id);
    return;
  }
  for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
      for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
        const std::int32_t c = FindOrAddCell(x, y, z, layer);
        if (c < 0) return;
        Node node;
        node.id = id;
        // The node is prepended, pointing at the cell's old head (-1 for a new cell).
        node.next = table_.data[c].head;
        const std::int32_t before = nodes_.count;
        nodes_.Push(node);
        if (nodes_.count == before) return;  // out of memory
        Cell& cell = table_.data[c];
        // The slot is claimed only after its node is stored, so a failed push leaves it unused for
        // FindCell.
        if (cell.head < 0) {
          cell.x = x;
          cell.y = y;
          cell.z = z;
          cell.layer = layer;
          ++usedCells_;
        }
        cell.head = nodes_.count - 1;
        ++cell.size;
      }
}

std::int64_t BoxGrid::FindCells(const CellRange& r, std::int32_t layer,
                                Stack<std::int32_t>& cells) const {
  std::int64_t n = 0;
  for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
      for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
        const std::int32_t c = FindCell(x, y, z, layer);
        if (c < 0) continue;
        const std::int32_t before = cells.count;
        cells.Push(c);
        if (cells.count == before) return -1;  // out of memory
        n += table_.data[c].size;
      }
  return n;
}
