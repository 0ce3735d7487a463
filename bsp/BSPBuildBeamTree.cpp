#include "bsp/BSPPolySort.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPTreeLayout.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"

namespace {

// The tree is laid out anew each time the number of polygons in it has doubled, from the size
// on where its nodes outgrow the processor's caches: all the copies together cost about twice
// the final tree, and walks through a tree laid out depth first read far less scattered memory.
// But only while at least as many polygons remain to be inserted as are in the tree: a copy
// needs as much memory again as the tree while it is made, and it pays off only over the walks
// still to come.
bool RelayoutDue(std::int32_t inserted, std::int32_t total) {
  return inserted >= 1024 && (inserted & (inserted - 1)) == 0 && inserted <= total - inserted;
}

}  // namespace

void BuildBeamTree(BSPTree& root, Stack<BSPPolygon>& clipped, BSPView* view) {
  Stack<BSPSortEntry> entries;
  entries.Reserve(clipped.count);
  for (std::int32_t k = 0; k < clipped.count; ++k) {
    BSPSortEntry entry;
    entry.polygon = &clipped.data[k];
    entry.key = view->ProjectedArea(clipped.data[k]);
    entries.Push(entry);
  }
  BSPPolySort().Sort(entries.data, entries.count);

  Stack<BSPPending> pending;
  const Point4& eye = view->eye;
  for (std::int32_t i = 0; i < entries.count; ++i) {
    ProgressUpdate(i, entries.count, 0, 25);
    if (i % 1000 == 0 && BreakRequested(view->settings)) break;
    // The clipped polygon is the copy that goes in: nothing else reads it, so it is turned and
    // marked in place, and its edges are given back once its insertion is done.
    BSPPolygon& p = *entries.data[i].polygon;
    if (PlaneValueAtPoint(p.plane, eye) < 0) p.Flip();
    root.Insert(p, view, &pending, 0);
    if (IsOutOfMemory()) break;
    DrainPending(pending, view, nullptr);
    p.edges.Clear();
    if (RelayoutDue(i + 1, entries.count) && pending.count == 0 && !IsOutOfMemory())
      (void)RelayoutBeamTree(root);  // a tree that could not be copied only stays slower
  }
  pending.Clear();
  entries.Clear();
  clipped.Clear();
}
