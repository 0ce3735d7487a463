#include "bsp/BSPPolySort.h"
#include "bsp/BSPPolygon.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"

void BSPPolygon::AddOccluder(BSPPolygon* q) {
  if (!q) return;
  // A polygon tends to meet the same occluder several times in a row, so the search starts at
  // the end.
  for (std::int32_t k = occluders.count; k-- > 0;)
    if (occluders.data[k] == q) return;
  occluders.Push(q);
}

void BSPPolygon::RenderWithOccluders(BSPPolygon& c, BSPView* view, Stack<BSPPolygon>& out) {
  BSPTree tree;
  Stack<BSPPending> pending;
  if (occluders.count > 0) {
    Stack<BSPSortEntry> entries;
    entries.Reserve(occluders.count);
    for (std::int32_t k = 0; k < occluders.count; ++k) {
      BSPSortEntry entry;
      entry.polygon = occluders.data[k];
      entry.key = view->ProjectedArea(*entry.polygon);
      entries.Push(entry);
    }
    BSPPolySort().Sort(entries.data, entries.count);
    for (std::int32_t k = 0; k < entries.count; ++k) {
      tree.InsertClipped(*entries.data[k].polygon, view, &pending, 0, nullptr);
      if (IsOutOfMemory()) {
        pending.Clear();  // an occluder's pieces must never reach out
        break;
      }
      DrainPending(pending, view, nullptr);
    }
  }
  tree.InsertClipped(c, view, &pending, 0, &out);
  DrainPending(pending, view, &out);
  pending.Clear();  // its items point into the tree
  tree.ClearWhole();
}
