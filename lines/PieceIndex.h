#pragma once
#include <cmath>
#include <cstdint>

#include "export/OutOfMemory.h"
#include "foundation/stack"
#include "lines/BoxGrid.h"
#include "lines/EdgeLine.h"
#include "lines/LiveOrder.h"
#include "lines/Segment.h"
#include "lines/TrackedBuckets.h"

// The key under which a line set files a piece: |x| of its unit direction, so that the pieces
// of one line meet in one bucket whichever way each runs.
inline double PieceKey(const EdgeLine& p) { return std::fabs(Normalize(p.dir).x); }
inline double PieceKey(const Segment& p) { return std::fabs(Normalize(p.d).x); }
inline DVector FirstEnd(const EdgeLine& p) { return p.A(); }
inline DVector FirstEnd(const Segment& p) { return p.p0; }
inline DVector SecondEnd(const EdgeLine& p) { return p.B(); }
inline DVector SecondEnd(const Segment& p) { return p.p1; }

// The bounding box of a piece, grown by margin plus room for rounding.
template <typename Piece>
Box PieceBox(const Piece& p, double margin) {
  const DVector a = FirstEnd(p), b = SecondEnd(p);
  if (std::isnan(a.x + a.y + a.z + b.x + b.y + b.z)) return Box{a, b};  // not finite: no cells
  // No coordinate is a NaN here, so plain comparisons answer what fmin and fmax would, without
  // a call each: the queries of a crowded set make a box for every piece they visit.
  auto lesser = [](double u, double v) { return v < u ? v : u; };
  auto greater = [](double u, double v) { return u < v ? v : u; };
  Box box{DVector(lesser(a.x, b.x), lesser(a.y, b.y), lesser(a.z, b.z)),
          DVector(greater(a.x, b.x), greater(a.y, b.y), greater(a.z, b.z))};
  const double scale = greater(greater(greater(std::fabs(box.lo.x), std::fabs(box.hi.x)),
                                       greater(std::fabs(box.lo.y), std::fabs(box.hi.y))),
                               greater(std::fabs(box.lo.z), std::fabs(box.hi.z)));
  const double grow = margin + 1e-9 * (1.0 + scale);
  box.lo = DVector(box.lo.x - grow, box.lo.y - grow, box.lo.z - grow);
  box.hi = DVector(box.hi.x + grow, box.hi.y + grow, box.hi.z + grow);
  return box;
}

inline bool BoxesMeet(const Box& p, const Box& q) {
  return p.lo.x <= q.hi.x && q.lo.x <= p.hi.x && p.lo.y <= q.hi.y && q.lo.y <= p.hi.y &&
         p.lo.z <= q.hi.z && q.lo.z <= p.hi.z;
}

// The working index of a line set while it resolves or subtracts: the set's pieces sit in fixed
// slots of their stack (new pieces appended, removed ones only marked dead until Compact), the
// bucket index of their keys answers candidates in its own order, and a spatial grid of their
// boxes narrows crowded buckets to the pieces near the one asked about.
//
// The grid files each piece under its own bucket, so a query reads the pieces of its two buckets
// only, and at a level of cells a little larger than the piece: a spoke of a fan and the short
// rim pieces beside its end sit in cells of their own sizes, so neither crowds the other's cells.
//
// Two pieces can only overlap when some point of one lies within the margin of the other, so a
// candidate whose box, grown by the margin, misses the asking piece's box can never pass the
// set's tests and is left out of the answer.
template <typename Piece>
class PieceIndex {
 public:
  // Files every piece of `pieces` (slots 0..count-1), with n for the bucket count. False, with
  // nothing kept, when the buckets cannot be made.
  bool Build(const Stack<Piece>& pieces, std::int32_t n, double margin) {
    Clear();
    margin_ = margin;
    if (buckets_.Init(n, PieceKey(pieces.data[0]), 1) == 0) {
      Clear();
      return false;
    }
    smallestCell_ = SmallestCell();
    for (std::int32_t k = 0; k < pieces.count; ++k) buckets_.Extend(PieceKey(pieces.data[k]));
    for (std::int32_t k = 0; k < pieces.count; ++k) File(k, pieces.data[k]);
    return true;
  }

  void SetReadThrough(std::int32_t limit) { buckets_.SetReadThrough(limit); }

  // Files the piece just appended at `slot` (the stack's last).
  void Add(std::int32_t slot, const Piece& piece) { File(slot, piece); }

  void Remove(std::int32_t slot) {
    buckets_.RemoveItem(slot);
    live_.Remove(slot);
  }

  // The slots of live pieces of `pieces` that may overlap `asking`, in bucket order.
  void Candidates(const Stack<Piece>& pieces, const Piece& asking, Stack<std::int32_t>& out) {
    const Box box = PieceBox(asking, 0.0);
    const double key = PieceKey(asking);
    auto near = [&](auto&& visit) {
      if (!PrepareGrid()) return false;
      std::int64_t i = -1, j = -1;
      buckets_.WindowBuckets(key, i, j);
      if (!FileBucket(pieces, i) || !FileBucket(pieces, j)) return false;
      const std::uint64_t levels = LevelsOf(i) | LevelsOf(j);
      // Where the grid holds more pieces near this one than the buckets do, the buckets are
      // read through instead: the same answer. The cells counted are the cells then visited.
      std::int64_t nearCount = 0;
      std::int32_t cellsEnd[kLevels] = {};
      found_.count = 0;
      for (std::int32_t l = 0; l < kLevels; ++l) {
        if (!(levels >> l & 1u)) continue;
        BoxGrid::CellRange r;
        if (!grids_[l].RangeOf(box, r)) return false;
        nearCount += grids_[l].Large().count;
        const std::int64_t read[2] = {i, j != i ? j : -1};
        for (const std::int64_t b : read) {
          if (!InBuckets(b)) continue;
          const std::int64_t n = grids_[l].FindCells(r, static_cast<std::int32_t>(b), found_);
          if (n < 0) return false;
          nearCount += n;
        }
        cellsEnd[l] = found_.count;
      }
      if (nearCount > buckets_.WindowSize(key)) return false;
      auto check = [&](std::int32_t slot) {
        if (IsLive(slot) && BoxesMeet(PieceBox(pieces.data[slot], margin_), box)) visit(slot);
      };
      std::int32_t cell = 0;
      for (std::int32_t l = 0; l < kLevels; ++l) {
        if (!(levels >> l & 1u)) continue;
        const Stack<std::int32_t>& large = grids_[l].Large();
        for (std::int32_t k = 0; k < large.count; ++k) check(large.data[k]);
        for (; cell < cellsEnd[l]; ++cell) grids_[l].ForEachInCell(found_.data[cell], check);
      }
      return true;
    };
    buckets_.Query(key, near, out);
  }

  std::int32_t LiveCount(const Stack<Piece>& pieces) const {
    return live_.LiveCount() + (pieces.count - live_.SlotCount());
  }
  // The slot of the piece at list position `position`.
  std::int32_t SlotAt(std::int32_t position) const {
    if (position < live_.LiveCount()) return live_.SlotAt(position);
    return live_.SlotCount() + (position - live_.LiveCount());
  }
  // Slots past the ones the order knows (their bookkeeping could not be stored) count as live.
  bool IsLive(std::int32_t slot) const { return slot >= live_.SlotCount() || live_.IsLive(slot); }

  // Moves the live pieces to the front in order and drops the rest, without allocating.
  void Compact(Stack<Piece>& pieces) const {
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < pieces.count; ++k) {
      if (!IsLive(k)) continue;
      if (kept != k) pieces.data[kept] = pieces.data[k];
      ++kept;
    }
    while (pieces.count > kept) pieces.Pop();
  }

  void Clear() {
    buckets_.Clear();
    for (BoxGrid& g : grids_) g.Clear();
    byBucket_.Clear();
    found_.Clear();
    gridMade_ = false;
    live_.Clear();
  }

 private:
  void File(std::int32_t slot, const Piece& piece) {
    if (live_.SlotCount() != slot || !live_.Append()) return;
    buckets_.Insert(slot, PieceKey(piece));
    if (gridMade_) FileInGrid(slot, piece);
  }

  // The grid is made when a crowded bucket first needs it, and a bucket's pieces are filed in
  // it when a query first reads the bucket that way: sets whose buckets stay short never pay for
  // it, and the short buckets of a crowded set stay out of it. False when there was no memory
  // for its levels: the buckets are read through.
  bool PrepareGrid() {
    const std::int32_t buckets = buckets_.Index().BucketCount();
    if (gridMade_) return byBucket_.count == buckets;
    gridMade_ = true;
    byBucket_.Clear();
    byBucket_.Reserve(buckets);
    for (std::int32_t b = 0; b < buckets && byBucket_.count == b; ++b)
      byBucket_.Push(BucketInGrid{});
    if (byBucket_.count != buckets) return false;
    for (std::int32_t l = 0; l < kLevels; ++l) grids_[l].Reset(std::ldexp(smallestCell_, l));
    return true;
  }

  // Files the live pieces of bucket b unless they are filed already; later ones are filed as
  // they come. False when memory ran out on the way.
  bool FileBucket(const Stack<Piece>& pieces, std::int64_t b) {
    if (!InBuckets(b) || byBucket_.data[b].filed) return true;
    byBucket_.data[b].filed = true;
    const Stack<std::int32_t>& bucket = buckets_.Index().buckets.data[b];
    for (std::int32_t e = 0; e < bucket.count; ++e) {
      const std::int32_t slot = bucket.data[e];  // one entry per piece: the entry is the slot
      if (IsLive(slot)) FileInGrid(slot, pieces.data[slot]);
    }
    return !IsOutOfMemory();
  }

  void FileInGrid(std::int32_t slot, const Piece& piece) {
    const std::int32_t b = buckets_.Index().ClampedIndexOf(PieceKey(piece));
    if (b < 0 || b >= byBucket_.count || !byBucket_.data[b].filed) return;
    const Box box = PieceBox(piece, margin_);
    const std::int32_t l = LevelOf(box);
    grids_[l].Insert(slot, box, b);
    byBucket_.data[b].levels |= std::uint64_t{1} << l;
  }

  // The first level whose cells are twice as large as the box on every axis (the last for larger
  // ones and for boxes that are not finite): a piece, and a query of a piece of its size, lies
  // in one cell along an axis at least half the time and never in more than two, so a query
  // searches fewer cells than with cells just the box's size, for few more pieces in each.
  std::int32_t LevelOf(const Box& box) const {
    const double extent = std::fmax(box.hi.x - box.lo.x,
                                    std::fmax(box.hi.y - box.lo.y, box.hi.z - box.lo.z));
    if (!std::isfinite(extent)) return kLevels - 1;
    std::int32_t l = 0;
    for (double size = smallestCell_; size < 2 * extent && l < kLevels - 1; size *= 2) ++l;
    return l;
  }

  bool InBuckets(std::int64_t b) const { return b >= 0 && b < byBucket_.count; }
  std::uint64_t LevelsOf(std::int64_t b) const {
    return InBuckets(b) ? byBucket_.data[b].levels : 0;
  }

  // The cells of the first level: never smaller than the reach of the margin.
  double SmallestCell() const {
    double size = 4.0 * margin_;
    if (!std::isfinite(size) || size < 1e-9) size = 1e-9;
    return size;
  }

  static constexpr std::int32_t kLevels = 48;

  struct BucketInGrid {
    std::uint64_t levels = 0;  // the levels holding its pieces
    bool filed = false;        // its pieces are in the grid
  };

  TrackedBuckets buckets_;
  BoxGrid grids_[kLevels];        // by level, each piece under its own bucket
  Stack<BucketInGrid> byBucket_;
  Stack<std::int32_t> found_;     // scratch of one query: the cells it reads, level by level
  LiveOrder live_;
  double margin_ = 0.0;
  double smallestCell_ = 1e-9;
  bool gridMade_ = false;
};
