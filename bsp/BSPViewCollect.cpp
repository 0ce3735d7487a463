#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"

void BSPView::CollectVisible(BSPTree& root, BSPObjectList& objects) {
  root.ClearWhole();  // the first pass has left its marks and occluder lists; the tree is done
  const std::int32_t n = objects.count;
  for (std::int32_t i = 0; i < n; ++i) {
    ProgressUpdate(i, n, 25, 50);
    if (BreakRequested(settings)) return;
    objects.data[i]->CollectVisible(this);
    if (IsOutOfMemory()) return;
  }
}
