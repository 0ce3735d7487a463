// The view's two steps of the renderer driver: the wire frame's frustum pass and the projection
// of the collected lines.
#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "bsp/ShapeBucketList.h"
#include "export/Progress.h"
#include "host/HostGeneral.h"

void BSPView::ClipAll(Stack<BSPPolygon>& polygons) {
  for (std::int32_t i = 0; i < polygons.count; ++i) {
    ProgressUpdate(i, polygons.count, 0, 50);
    if (i % 1000 == 0 && BreakRequested(settings)) return;
    BSPPolygon part;
    if (!ClipToFrustum(polygons.data[i], part, 0)) continue;
    if (!part.owner) {
      HostConsolePrint("Obj verloren");
      continue;
    }
    part.owner->visible.Push(part);
  }
  polygons.Clear();
}

void BSPView::Project(ShapeBucketList& buckets) {
  buckets.ProjectToScreen(worldToCamera, scale, width, height);
}
