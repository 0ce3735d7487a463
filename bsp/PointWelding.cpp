#include "bsp/PointWelding.h"

#include <cmath>

#include "bsp/BSPPolyObj.h"
#include "bsp/NoMemoryReport.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostSelection.h"

namespace {

constexpr std::int32_t kWeldSelectionFailed = 261;

// Welds the points of two objects' indexes, both in ascending key order, in one pass over each.
void SweepPair(Stack<WeldIndexEntry>& a, Stack<WeldIndexEntry>& b) {
  if (a.count == 0 || b.count == 0) return;
  const WeldIndexEntry* A = a.data;
  const WeldIndexEntry* B = b.data;
  std::int32_t l = 0;
  for (std::int32_t k = 0; k < a.count; ++k) {
    while (B[l].key + kWeldDistance < A[k].key) {
      if (++l == b.count) return;  // no later key of A can reach B either
    }
    for (std::int32_t m = l; m < b.count && std::fabs(A[k].key - B[m].key) < kWeldDistance; ++m) {
      Point4& p = *A[k].point;
      Point4& q = *B[m].point;
      const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
      if (dx * dx + dy * dy + dz * dz < kWeldDistance * kWeldDistance) {
        const double mx = (q.x + p.x) / 2.0, my = (q.y + p.y) / 2.0, mz = (q.z + p.z) / 2.0;
        p.x = q.x = mx;
        p.y = q.y = my;
        p.z = q.z = mz;
      }
    }
  }
}

// An object's index is made just before its first sweep. No sweep has moved its points yet, so
// its keys are those an index made up front would hold; an object whose box meets no other's
// (a lone object above all) is never indexed at all.
void IndexBeforeFirstSweep(BSPPolyObj& object) {
  if (object.weldIndex.count == 0) object.BuildWeldIndex();
}

}  // namespace

int RundungsSort::Compare(const void* a, const void* b) {
  const double ka = static_cast<const WeldIndexEntry*>(a)->key;
  const double kb = static_cast<const WeldIndexEntry*>(b)->key;
  if (kb > ka) return -1;
  if (kb < ka) return 1;
  return 0;
}

void BSPPolyObj::BuildWeldIndex() {
  if (points.count == 0) return;
  weldIndex.SetCount(points.count);
  for (std::int32_t i = 0; i < weldIndex.count; ++i) {
    Point4& p = points.data[i];
    weldIndex.data[i] = WeldIndexEntry{&p, p.x + p.y + p.z};
  }
  RundungsSort().Sort(weldIndex.data, weldIndex.count);
}

void BSPPolyObj::FreeWeldIndex() { weldIndex.Clear(); }

void WeldObjects(BSPObjectList& objects, const ExportSettings* settings) {
  HostSelection* overlapping = HostSelection::Alloc();
  if (!overlapping) {
    ReportNoMemory("BSPRenderer", kWeldSelectionFailed);
    return;
  }
  const std::int32_t n = objects.count;
  BSPPolyObj** list = objects.data;
  // A cancel ends welding at once and leaves the indexes to their objects' destruction.
  auto cancelled = [settings]() {
    ProgressPoll();
    return BreakRequested(settings);
  };
  bool stopped = false;
  for (std::int32_t i = 0; i < n && !stopped; ++i) {
    if (cancelled()) {
      stopped = true;
      break;
    }
    (void)overlapping->Clear();  // an existing set always clears
    for (std::int32_t j = i + 1; j < n; ++j) {
      // A pair the set had no room for would go unwelded.
      if (list[i]->BoxesOverlap(*list[j]) && !overlapping->Select(j)) SetOutOfMemory();
    }
    for (std::int32_t j = i + 1; j < n; ++j) {
      if (cancelled()) {
        stopped = true;
        break;
      }
      if (!overlapping->IsSelected(j)) continue;
      IndexBeforeFirstSweep(*list[i]);
      IndexBeforeFirstSweep(*list[j]);
      SweepPair(list[i]->weldIndex, list[j]->weldIndex);
    }
  }
  if (!stopped) {
    for (std::int32_t i = 0; i < n; ++i) list[i]->FreeWeldIndex();
  }
  HostSelection::Free(overlapping);
}
