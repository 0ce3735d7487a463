/*
 * Keeps integer ids in equal-width buckets over a double key range. Init sizes the buckets, Extend
 * widens the range, and Insert and Query map keys to buckets through IndexOf. The removal methods
 * keep entries in step with the user's list positions.
 */
#include "lines/BucketIndex.h"

#include <cmath>
#include <limits>

#include "export/OutOfMemory.h"

std::int32_t BucketIndex::Init(std::int32_t n, double key) {
  buckets.Clear();
  min = key;
  max = key;
  width = 0.0;
  // Example: n = 100 gives 50 buckets, n = 7 the floor of 10.
  buckets.SetCount(BucketCountFor(n));
  return IsOutOfMemory() ? 0 : 1;
}

double BucketIndex::WidthOver(double lo, double hi, std::int32_t count) {
  // Dividing by count - 1 puts the max key on the last bucket: lo 0, hi 9 and 10 buckets give
  // width 1, so key 9 gets index 9.
  const double w = (hi - lo) / (count - 1);
  return w < kMinWidth ? kMinWidth : w;
}

bool BucketIndex::FilesPairTogether(double first, double second) {
  // The lower key opens bucket 0; the other joins it while it lies within one width.
  const double lo = std::fmin(first, second), hi = std::fmax(first, second);
  if (hi == lo) return true;
  // With the 10 buckets of two entries the width is the gap over 9, so the keys share bucket 0
  // only when the gap is below kMinWidth: 0 and 0.000005 give quotient 0.5, but 0 and 1 give 9.
  return std::trunc((hi - lo) / WidthOver(lo, hi, BucketCountFor(2))) == 0;
}

void BucketIndex::Extend(double key) {
  if (key < min) min = key;
  if (key > max) max = key;
  // Without buckets, count - 1 would be -1, so the width stays as it was.
  if (buckets.count == 0) return;
  width = WidthOver(min, max, buckets.count);
}

std::int32_t BucketIndex::IndexOf(double key) const {
  if (max == min || width == 0.0) return 0;
  const double q = std::trunc((key - min) / width);
  // A key that is not a number, or lies absurdly far out, falls outside every bucket.
  if (std::isnan(q)) return -1;
  if (q >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (q <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(q);
}

std::int32_t BucketIndex::ClampedIndexOf(double key) const {
  if (buckets.count == 0) return -1;
  const std::int32_t i = IndexOf(key);
  if (i < 0) return 0;
  if (i > buckets.count - 1) return buckets.count - 1;
  return i;
}

std::int64_t BucketIndex::NeighbourOf(std::int64_t i, double key) const {
  if (std::isnan(key)) return -1;
  // Example: with min 0 and width 1, bucket 3 has middle 3.5, so key 3.5 also reads bucket 2 and
  // key 3.7 reads bucket 4.
  return (static_cast<double>(i) + 0.5) * width + min >= key ? i - 1 : i + 1;
}

void BucketIndex::Insert(double key, std::int32_t id) {
  const std::int32_t i = ClampedIndexOf(key);
  if (i < 0) return;
  Stack<std::int32_t>& bucket = buckets.At(i);
  if (bucket.count == 0) bucket.Reserve(kFirstRoom);
  bucket.Push(id);
}

void BucketIndex::Query(double key, Stack<std::int32_t>& out) const {
  const std::int64_t i = IndexOf(key);
  if (i >= 0 && i < buckets.count) out.Append(buckets.At(static_cast<std::int32_t>(i)));
  const std::int64_t j = NeighbourOf(i, key);
  if (j >= 0 && j < buckets.count) out.Append(buckets.At(static_cast<std::int32_t>(j)));
}

void BucketIndex::RemoveId(std::int32_t id) {
  // Each bucket is scanned from its end, so the entry a swap moves in has been looked at already.
  for (std::int32_t b = buckets.count - 1; b >= 0; --b) {
    Stack<std::int32_t>& bucket = buckets.At(b);
    for (std::int32_t e = bucket.count - 1; e >= 0; --e) {
      if (bucket.data[e] == id)
        bucket.RemoveSwap(e);
      else if (bucket.data[e] > id)
        --bucket.data[e];
    }
  }
}

std::int32_t BucketIndex::SwapRemoveAt(std::int32_t b, std::int32_t pos) {
  if (b < 0 || b >= buckets.count) return -1;
  Stack<std::int32_t>& bucket = buckets.At(b);
  if (pos < 0 || pos >= bucket.count) return -1;
  const std::int32_t last = bucket.count - 1;
  // -1 when pos is the last entry, which is simply dropped.
  const std::int32_t moved = pos == last ? -1 : bucket.data[last];
  bucket.RemoveSwap(pos);
  return moved;
}
