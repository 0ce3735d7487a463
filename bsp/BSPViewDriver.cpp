// The view's two steps of the renderer driver: the wire frame's frustum pass and the projection
// of the collected lines.
#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "bsp/ShapeBucketList.h"
#include "export/Progress.h"
#include "host/HostGeneral.h"

namespace {

// Each object's polygons stand together in the list, so every run of one owner gives its visible
// stack room for all of them at once rather than letting it grow step by step, copying every
// polygon (and its edges) each time.
void ReserveVisible(const Stack<BSPPolygon>& polygons) {
  for (std::int32_t i = 0; i < polygons.count;) {
    BSPPolyObj* owner = polygons.data[i].owner;
    std::int32_t end = i + 1;
    while (end < polygons.count && polygons.data[end].owner == owner) ++end;
    if (owner) owner->visible.MakeRoom(end - i);
    i = end;
  }
}

}  // namespace

void BSPView::ClipAll(Stack<BSPPolygon>& polygons) {
  ReserveVisible(polygons);
  for (std::int32_t i = 0; i < polygons.count; ++i) {
    ProgressUpdate(i, polygons.count, 0, 50);
    if (i % 1000 == 0 && BreakRequested(settings)) return;
    BSPPolyObj* owner = polygons.data[i].owner;
    if (!owner) {
      // A part without an owner is made only to be dropped.
      BSPPolygon part;
      if (ClipToFrustum(polygons.data[i], part, 0)) HostConsolePrint("Obj verloren");
      continue;
    }
    ClipOnto(polygons.data[i], owner->visible);
  }
  polygons.Clear();
}

void BSPView::Project(ShapeBucketList& buckets) {
  buckets.ProjectToScreen(worldToCamera, scale, width, height);
}
