/*
 * Keeps runs that occur at least twice. It sorts indices by each run's ordered end points so that
 * equal runs sit together in list order, marks one copy per group, then compacts the marked runs
 * in place.
 */
#include "raster/SharedBorders.h"

#include <algorithm>

#include "export/OutOfMemory.h"

namespace {

bool Less(const DVector& a, const DVector& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

bool Same(const DVector& a, const DVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A run's end points in a fixed order, so both directions of one run compare equal.
struct RunKey {
  DVector lo, hi;
  // The lexicographically smaller end point becomes lo, so a run and its reverse get the same key.
  explicit RunKey(const LineSegment& s) : lo(Less(s.b, s.a) ? s.b : s.a), hi(Less(s.b, s.a) ? s.a : s.b) {}
  bool operator<(const RunKey& o) const {
    if (!Same(lo, o.lo)) return Less(lo, o.lo);
    return Less(hi, o.hi);
  }
  bool operator==(const RunKey& o) const { return Same(lo, o.lo) && Same(hi, o.hi); }
};

}  // namespace

bool KeepSharedBorders(Stack<LineSegment>& segments) {
  const std::int32_t n = segments.count;
  if (n == 0) return true;
  Stack<std::int32_t> order;
  order.SetCount(n);
  Stack<std::uint8_t> keep;
  keep.SetCount(n);
  if (IsOutOfMemory() || order.count != n || keep.count != n) return false;
  for (std::int32_t i = 0; i < n; ++i) order.data[i] = i;
  const LineSegment* s = segments.data;
  std::sort(order.data, order.data + n, [s](std::int32_t a, std::int32_t b) {
    const RunKey ka(s[a]), kb(s[b]);
    // Ties go by index, which keeps the comparison strict and the copies of one run in list order.
    if (ka == kb) return a < b;
    return ka < kb;
  });
  for (std::int32_t g = 0; g < n;) {
    const RunKey key(s[order.data[g]]);
    std::int32_t end = g + 1;
    while (end < n && RunKey(s[order.data[end]]) == key) ++end;
    // Example: copies at list positions 3, 7 and 9 form one group in that order, and end - 2 picks
    // 7. A lone copy is never marked.
    if (end - g >= 2) keep.data[order.data[end - 2]] = 1;
    g = end;
  }
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (keep.data[i]) segments.data[kept++] = segments.data[i];
  segments.count = kept;
  return true;
}
