/*
 * Holds one merging segment set per polygon object in a flat list of entries. An IndexTable, keyed
 * on a mix of the object's address, finds the entry in one probe. Once the table has become
 * unusable, a linear scan of the list finds it instead. Add makes the entry before filing segments
 * into it, and SubtractFrom only reads.
 */
#include "bsp/KeyedSegmentSets.h"

#include <cstdint>

#include "export/OutOfMemory.h"

KeyedSegmentSets::KeyedSegmentSets() { entries.Reserve(kReserved); }

std::uint64_t KeyedSegmentSets::HashOf(const BSPPolyObj* key) {
  return IndexTable::Mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)));
}

std::int32_t KeyedSegmentSets::Find(const BSPPolyObj* key) const {
  if (byKey_.Usable())
    return byKey_.Find(HashOf(key), [&](std::int32_t k) { return entries.data[k].key == key; });
  // Add always looks a key up before making an entry, so each key has at most one entry and the
  // scan's direction does not change the answer.
  for (std::int32_t k = entries.count - 1; k >= 0; --k)
    if (entries.data[k].key == key) return k;
  return -1;
}

void KeyedSegmentSets::Add(const BSPPolyObj* key, const Stack<LineSegment>& list) {
  std::int32_t k = Find(key);
  if (k < 0) {
    Entry fresh;
    fresh.key = key;
    fresh.set.mode = SegmentSet::kMerge;
    fresh.set.tolerance = kTolerance;
    const std::int32_t before = entries.count;
    entries.Push(fresh);
    // A Push that could not grow leaves the count as it was, which is how a failed allocation
    // shows here.
    if (entries.count == before) {
      SetOutOfMemory();
      return;
    }
    k = entries.count - 1;
    byKey_.Insert(HashOf(key), k);
  }
  SegmentSet& set = entries.data[k].set;
  for (std::int32_t i = 0; i < list.count; ++i) set.Add(Segment::FromLineSegment(list.data[i]));
}

void KeyedSegmentSets::SubtractFrom(const BSPPolyObj* key, Stack<LineSegment>& list) {
  const std::int32_t k = Find(key);
  if (k >= 0) entries.data[k].set.SubtractFrom(list);
}
