/*
 * Files entries in a bucket index while recording each entry's bucket and slot, so removing an
 * item is a swap removal and an item's place in a query's two-bucket window can be ranked
 * directly. A per-item query stamp makes each query answer an item only once. Init or Clear resets
 * every table.
 */
#include "lines/TrackedBuckets.h"

std::int32_t TrackedBuckets::Init(std::int32_t n, double firstKey, std::int32_t entriesPerItem) {
  Clear();
  // Values below 1 become 1, so the divisions entry / perItem_ never divide by zero.
  perItem_ = entriesPerItem > 0 ? entriesPerItem : 1;
  return index_.Init(n, firstKey);
}

void TrackedBuckets::Clear() {
  index_.Clear();
  bucketOf_.Clear();
  posOf_.Clear();
  seen_.Clear();
  ranked_.Clear();
  query_ = 0;
}

void TrackedBuckets::Insert(std::int32_t entry, double key) {
  if (entry < 0) return;
  while (bucketOf_.count <= entry) {
    const std::int32_t before = bucketOf_.count;
    bucketOf_.Push(-1);
    posOf_.Push(0);
    // Filing stops if a push fails.
    if (bucketOf_.count == before || posOf_.count != bucketOf_.count) return;  // out of memory
  }
  const std::int32_t item = entry / perItem_;
  // Grows the per-item stamps so that Mark accepts this item.
  while (seen_.count <= item) {
    const std::int32_t before = seen_.count;
    seen_.Push(0);
    if (seen_.count == before) return;
  }
  const std::int32_t b = index_.ClampedIndexOf(key);
  if (b < 0) return;
  const std::int32_t before = index_.buckets.At(b).count;
  index_.Insert(key, entry);
  // The entry's slot is taken as the bucket's old length, so it is recorded only when that length
  // actually grew.
  if (index_.buckets.At(b).count == before) return;
  bucketOf_.data[entry] = b;
  posOf_.data[entry] = before;
}

void TrackedBuckets::RemoveItem(std::int32_t item) {
  // Within one bucket the later entry goes first, as a scan from the bucket's end removes them.
  for (std::int32_t k = perItem_ - 1; k >= 0; --k) {
    std::int32_t latest = -1;
    for (std::int32_t e = item * perItem_; e < (item + 1) * perItem_; ++e) {
      if (e >= bucketOf_.count || bucketOf_.data[e] < 0) continue;
      if (latest < 0 || bucketOf_.data[e] > bucketOf_.data[latest] ||
          (bucketOf_.data[e] == bucketOf_.data[latest] && posOf_.data[e] > posOf_.data[latest]))
        latest = e;
    }
    if (latest < 0) return;
    const std::int32_t b = bucketOf_.data[latest];
    const std::int32_t pos = posOf_.data[latest];
    const std::int32_t moved = index_.SwapRemoveAt(b, pos);
    // The entry moved into the hole gets its new slot; for example, removing slot 0 of [a,b,c]
    // moves c to 0.
    if (moved >= 0 && moved < posOf_.count) posOf_.data[moved] = pos;
    bucketOf_.data[latest] = -1;
  }
}

TrackedBuckets::Window TrackedBuckets::WindowOf(double key) const {
  Window w;
  w.i = index_.IndexOf(key);
  w.j = index_.NeighbourOf(w.i, key);
  const std::int32_t count = index_.BucketCount();
  w.sizeI = w.i >= 0 && w.i < count ? index_.buckets.data[w.i].count : 0;
  w.sizeJ = w.j >= 0 && w.j < count ? index_.buckets.data[w.j].count : 0;
  return w;
}

std::int64_t TrackedBuckets::RankOf(std::int32_t item, const Window& w) const {
  std::int64_t best = -1;
  // The rank is the place in read-through order, with bucket j following bucket i. For example,
  // with sizeI 5, slot 2 of j ranks 7. The smallest rank over the item's entries is its first
  // appearance.
  for (std::int32_t e = item * perItem_; e < (item + 1) * perItem_ && e < bucketOf_.count; ++e) {
    const std::int32_t b = bucketOf_.data[e];
    std::int64_t rank = -1;
    if (b < 0) continue;
    if (b == w.i)
      rank = posOf_.data[e];
    else if (b == w.j)
      rank = static_cast<std::int64_t>(w.sizeI) + posOf_.data[e];
    if (rank >= 0 && (best < 0 || rank < best)) best = rank;
  }
  return best;
}

void TrackedBuckets::NewQuery() {
  // Stamps avoid clearing seen_ for every query.
  if (++query_ == 0) {
    // The counter came round: forget every mark so none is mistaken for this query's.
    for (std::int32_t k = 0; k < seen_.count; ++k) seen_.data[k] = 0;
    query_ = 1;
  }
}

bool TrackedBuckets::Mark(std::int32_t item) {
  if (item < 0 || item >= seen_.count) return false;
  if (seen_.data[item] == query_) return false;
  seen_.data[item] = query_;
  return true;
}

void TrackedBuckets::ReadThrough(const Window& w, Stack<std::int32_t>& items) {
  const std::int64_t buckets[2] = {w.i, w.j};
  const std::int32_t sizes[2] = {w.sizeI, w.sizeJ};
  for (int k = 0; k < 2; ++k) {
    // Size 0 also covers buckets outside the index, which are never read.
    if (sizes[k] == 0) continue;
    const Stack<std::int32_t>& bucket = index_.buckets.data[buckets[k]];
    for (std::int32_t e = 0; e < bucket.count; ++e) {
      const std::int32_t item = bucket.data[e] / perItem_;
      // Mark keeps only an item's first entry, so items come out in first-appearance order.
      if (Mark(item)) items.Push(item);
    }
  }
}
