#pragma once
#include <cstdint>

#include "foundation/stack"

// A one-dimensional index of integer ids (positions in the user's own list) in buckets of equal
// width over the range of a double key. A query answers the ids of the key's bucket and of the
// nearer neighbouring bucket: candidates only, which the user tests exactly.
//
// Expected use: Init with the number of entries to come and the first key, Extend with every
// key, Insert every entry, then any mix of Query, Insert (later keys beyond the range are clamped
// into an end bucket) and RemoveId.
class BucketIndex {
 public:
  static constexpr double kMinWidth = 1e-5;
  static constexpr std::int32_t kFirstRoom = 20;

  Stack<Stack<std::int32_t>> buckets;
  double width = 0.0;
  double min = 0.0;
  double max = 0.0;

  // Starts a new use with max(n / 2, 10) empty buckets over the single key; 0 when the
  // out-of-memory flag is set afterwards.
  std::int32_t Init(std::int32_t n, double key);
  // Whether an index of two entries files these two keys in one bucket, worked out as Init,
  // Extend and IndexOf would, without building it.
  static bool FilesPairTogether(double first, double second);
  // Widens the range to the key and recomputes the width (at least kMinWidth).
  void Extend(double key);
  // The bucket a key falls into, unclamped: trunc((key - min) / width), 0 for an empty range.
  std::int32_t IndexOf(double key) const;
  // Pushes id onto the key's bucket, clamped to the buckets there are.
  void Insert(double key, std::int32_t id);
  // Appends the ids of the key's bucket and of its nearer neighbour, without clamping.
  void Query(double key, Stack<std::int32_t>& out) const;
  // Removes every entry equal to id and lowers every greater entry by one, so ids again match
  // the positions of a list from which element id was removed in order.
  void RemoveId(std::int32_t id);
  void Clear() { buckets.Clear(); }

  // The pieces the line sets build on top of the index.
  std::int32_t BucketCount() const { return buckets.count; }
  // IndexOf clamped to the buckets there are (-1 without buckets): where Insert puts a key.
  std::int32_t ClampedIndexOf(double key) const;
  // The neighbour a query of key in bucket i also reads: the lower one when the key lies in the
  // lower half of bucket i or at its middle, else the upper one. May lie outside the buckets.
  std::int64_t NeighbourOf(std::int64_t i, double key) const;
  // Removes the entry at pos of bucket b by moving the bucket's last entry into its place;
  // answers the id that moved (-1 when none did).
  std::int32_t SwapRemoveAt(std::int32_t b, std::int32_t pos);

 private:
  // The buckets of an index of n entries, and their width over the keys lo to hi.
  static std::int32_t BucketCountFor(std::int32_t n) { return n / 2 > 10 ? n / 2 : 10; }
  static double WidthOver(double lo, double hi, std::int32_t count);
};
