#pragma once
#include <cstdint>

#include "foundation/stack"

// The order of a list from which elements are removed in order and to which new ones are
// appended, kept without moving anything: every element has a fixed slot, removal only marks the
// slot dead, and a counting tree turns a position in the list into its slot in O(log n). It lets
// the line sets remove pieces by position without shifting the rest of the list each time.
class LiveOrder {
 public:
  void Clear();
  // A new live slot at the end; false when it could not be stored (out of memory).
  bool Append();
  void Remove(std::int32_t slot);
  bool IsLive(std::int32_t slot) const { return slot >= 0 && slot < live_.count && live_.data[slot]; }
  std::int32_t SlotCount() const { return live_.count; }
  std::int32_t LiveCount() const { return liveCount_; }
  // The slot of the live element at position (0-based); -1 when there is none.
  std::int32_t SlotAt(std::int32_t position) const;

 private:
  std::int32_t Prefix(std::int32_t n) const;  // live slots among the first n

  Stack<std::int32_t> tree_;  // tree_[k - 1] counts the live slots in (k - lowbit(k), k]
  Stack<std::uint8_t> live_;
  std::int32_t liveCount_ = 0;
};
