#include "bsp/BSPPolyObj.h"

#include <utility>

#include "bsp/BSPView.h"
#include "export/Progress.h"
#include "host/HostSelection.h"

void BSPPolyObj::CollectVisible(BSPView* view) {
  // Nearly every listed polygon gives at least one visible piece: room for one each up front
  // spares the stack most of its growth, each step of which moves every piece held so far.
  visible.MakeRoom(polygons.count);
  for (std::int32_t i = 0; i < polygons.count; ++i) {
    if (i % 100 == 0) {
      ProgressPoll();
      if (BreakRequested(&settings)) return;
    }
    BSPPolygon& polygon = *polygons.data[i];
    // The camera plane is not needed: the four side planes meet at the eye, and nothing behind
    // the eye lies inside all of them.
    BSPPolygon clipped;
    if (view->ClipToFrustum(polygon, clipped, 1)) {
      // A polygon the first pass never found overlapped is visible whole; without a selection
      // every polygon is tested against its occluders.
      if (!overlapped || overlapped->IsSelected(polygon.index))
        polygon.RenderWithOccluders(clipped, view, visible);
      else
        visible.Push(std::move(clipped));
    }
    polygon.occluders.Clear();
  }
}
