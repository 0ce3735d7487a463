#pragma once
#include <cstdint>

#include "bsp/IndexTable.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "lines/SegmentSet.h"

class BSPPolyObj;

// Per polygon object, the outline of its filled areas, so that the object's separate line lists
// can leave out what the fills already draw. Objects are told apart by their address.
class KeyedSegmentSets {
 public:
  static constexpr double kTolerance = 0.00001;
  static constexpr std::int32_t kReserved = 50;

  struct Entry {
    const BSPPolyObj* key = nullptr;
    SegmentSet set;
  };

  KeyedSegmentSets();

  // The segments join the key's set, which is made on first use. Without memory for a new
  // entry the out-of-memory flag is set and nothing is added.
  void Add(const BSPPolyObj* key, const Stack<LineSegment>& list);
  // Removes from list what the key's set covers; a key without a set leaves list as it is.
  void SubtractFrom(const BSPPolyObj* key, Stack<LineSegment>& list);

  Stack<Entry> entries;

 private:
  std::int32_t Find(const BSPPolyObj* key) const;
  static std::uint64_t HashOf(const BSPPolyObj* key);

  IndexTable byKey_;
};
