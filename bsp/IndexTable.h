#pragma once
#include <cstdint>

#include "foundation/stack"

// A hash table of positions in the user's own list, so that a search of the whole list for an
// equal element becomes one probe. The user hashes its elements and tells equal ones apart; the
// table stores only hash and position. Once an insertion has failed for want of memory the
// table is marked unusable and the user searches its list itself, so no answer is ever wrong.
class IndexTable {
 public:
  bool Usable() const { return usable_; }

  // The position whose element `equal` accepts among those filed under hash, or -1.
  template <typename Equal>
  std::int32_t Find(std::uint64_t hash, Equal&& equal) const {
    if (slots_.count == 0) return -1;
    const std::uint64_t mask = static_cast<std::uint64_t>(slots_.count) - 1;
    for (std::uint64_t h = hash & mask;; h = (h + 1) & mask) {
      const Slot& s = slots_.data[h];
      if (s.position < 0) return -1;
      if (s.hash == hash && equal(s.position)) return s.position;
    }
  }

  // Files a position under hash. Each position is filed once.
  void Insert(std::uint64_t hash, std::int32_t position) {
    if (!usable_) return;
    if ((used_ + 1) * 2 > slots_.count && !Grow()) {
      usable_ = false;
      slots_.Clear();
      return;
    }
    Place(slots_, hash, position);
    ++used_;
  }

  // Mixes the bits of a 64-bit value so that neighbouring values spread over the table.
  static std::uint64_t Mix(std::uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ull;
    v ^= v >> 33;
    return v;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::int32_t position = -1;  // -1: unused
  };

  static void Place(Stack<Slot>& slots, std::uint64_t hash, std::int32_t position) {
    const std::uint64_t mask = static_cast<std::uint64_t>(slots.count) - 1;
    std::uint64_t h = hash & mask;
    while (slots.data[h].position >= 0) h = (h + 1) & mask;
    slots.data[h].hash = hash;
    slots.data[h].position = position;
  }

  bool Grow() {
    const std::int32_t size = slots_.count == 0 ? 64 : slots_.count * 2;
    if (size <= 0) return false;
    Stack<Slot> bigger;
    bigger.SetCount(size);
    if (bigger.count != size) return false;
    for (std::int32_t k = 0; k < slots_.count; ++k)
      if (slots_.data[k].position >= 0) Place(bigger, slots_.data[k].hash, slots_.data[k].position);
    slots_.Assign(bigger);
    return slots_.count == size;
  }

  Stack<Slot> slots_;  // a power of two in size
  std::int32_t used_ = 0;
  bool usable_ = true;
};
