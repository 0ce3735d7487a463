#pragma once
#include <algorithm>
#include <cstdint>

#include "foundation/stack"
#include "lines/BucketIndex.h"

// A bucket index over the fixed slots of a user's items, each item filed under one or more
// entries (entry = item * entriesPerItem + k). Every entry knows its bucket and its place there,
// so taking an item out is a swap removal in its buckets rather than a pass over all of them.
//
// Query answers the items that the plain bucket query would list, in the order of their first
// entry in that list, each once. When a near-visitor can name the items that may matter at all,
// only those are ranked and sorted, so a crowded bucket costs what is near the query, not its
// whole length; the order among the answered items is the same either way.
class TrackedBuckets {
 public:
  // Buckets of at most this many entries together are simply read through.
  static constexpr std::int32_t kReadThrough = 48;
  // A different limit; a very large one reads every query through, which gives the same answers
  // more slowly (tests compare the two ways).
  void SetReadThrough(std::int32_t limit) { readThrough_ = limit; }

  std::int32_t Init(std::int32_t n, double firstKey, std::int32_t entriesPerItem);
  void Extend(double key) { index_.Extend(key); }
  void Insert(std::int32_t entry, double key);
  // Takes every entry of the item out of its bucket.
  void RemoveItem(std::int32_t item);
  void Clear();
  const BucketIndex& Index() const { return index_; }
  // The two buckets a query of the key reads (either may lie outside the buckets there are).
  void WindowBuckets(double key, std::int64_t& i, std::int64_t& j) const {
    const Window w = WindowOf(key);
    i = w.i;
    j = w.j;
  }
  // The entries a query of the key would read through.
  std::int64_t WindowSize(double key) const {
    const Window w = WindowOf(key);
    return static_cast<std::int64_t>(w.sizeI) + w.sizeJ;
  }

  // near(visit) calls visit(item) for a superset of the items that can pass the user's tests and
  // answers true, or answers false when it cannot narrow this query.
  template <typename Near>
  void Query(double key, Near&& near, Stack<std::int32_t>& items);

 private:
  struct Window {
    std::int64_t i, j;        // the key's bucket and its neighbour
    std::int32_t sizeI, sizeJ;  // their entry counts (0 when outside the buckets)
  };
  Window WindowOf(double key) const;
  std::int64_t RankOf(std::int32_t item, const Window& w) const;  // -1 when not listed
  bool Mark(std::int32_t item);  // true the first time an item is seen in this query
  void ReadThrough(const Window& w, Stack<std::int32_t>& items);
  void NewQuery();

  BucketIndex index_;
  std::int32_t perItem_ = 1;
  std::int32_t readThrough_ = kReadThrough;
  Stack<std::int32_t> bucketOf_;  // per entry; -1 while not filed
  Stack<std::int32_t> posOf_;     // per entry
  Stack<std::uint32_t> seen_;     // per item: the query that last saw it
  std::uint32_t query_ = 0;
  Stack<std::int64_t> ranked_;    // rank << 32 | item, scratch of one query
};

template <typename Near>
void TrackedBuckets::Query(double key, Near&& near, Stack<std::int32_t>& items) {
  const Window w = WindowOf(key);
  NewQuery();
  if (static_cast<std::int64_t>(w.sizeI) + w.sizeJ <= readThrough_) {
    ReadThrough(w, items);
    return;
  }
  ranked_.count = 0;
  const bool narrowed = near([&](std::int32_t item) {
    if (!Mark(item)) return;
    const std::int64_t rank = RankOf(item, w);
    if (rank >= 0) ranked_.Push((rank << 32) | static_cast<std::int64_t>(item));
  });
  if (!narrowed) {
    NewQuery();
    ReadThrough(w, items);
    return;
  }
  std::sort(ranked_.data, ranked_.data + ranked_.count);
  for (std::int32_t k = 0; k < ranked_.count; ++k)
    items.Push(static_cast<std::int32_t>(ranked_.data[k] & 0xffffffff));
}
