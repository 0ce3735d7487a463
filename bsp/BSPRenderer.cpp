/*
 * Runs one frame in a fixed order: polygonized copy, camera, object collection (an object's index
 * is its place in objects), welding, frustum clipping, hidden-part removal, then each object's
 * lines into buckets, projection and shapes. Init must come first, since Render does nothing
 * without the view. The polygonized copy stays in its member after any early return, for Cleanup
 * to free.
 */
#include "bsp/BSPRenderer.h"

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "bsp/EdgeStoragePool.h"
#include "bsp/PointWelding.h"
#include "bsp/ShapeBucketList.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "foundation/stack"
#include "host/HostDocument.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostView.h"
#include "plugin/ExportSettings.h"

namespace {

void Report(int number) { StackReport("BSPRenderer", number); }

// The active view's scene camera when it has one, else its editor camera; with no active view
// Render reports 91 and stops.
HostNodeData* FrameCamera(HostDocumentData* document) {
  HostViewData* active = HostDocument::ActiveView(document);
  if (!active) return nullptr;
  if (HostView::HasSceneCamera(active)) return HostView::SceneCamera(active, document);
  return HostView::EditorCamera(active);
}

// The output routine of the style, or null for a style without one.
void (BSPPolyObj::*OutputRoutine(std::int32_t style))(ShapeBucketList&) {
  // Render calls the routine on every object; for null, emission is skipped but projection and
  // shape building still run.
  switch (style) {
    case kStyleWireFrame: return &BSPPolyObj::EmitOutlines;
    case kStyleHiddenLines: return &BSPPolyObj::EmitOutlinesAndInner;
    case kStyleLinesByColour: return &BSPPolyObj::EmitColorLines;
    case kStyleFilled: return &BSPPolyObj::EmitFilled;
    default: return nullptr;
  }
}

}  // namespace

BSPRenderer::~BSPRenderer() {
  delete view;
  DeleteObjects();
}

void BSPRenderer::DeleteObjects() {
  for (std::int32_t i = 0; i < objects.count; ++i) delete objects.data[i];
  objects.Clear();
}

std::int32_t BSPRenderer::Init(ExportSettings* exportSettings) {
  settings = exportSettings;
  view = new BSPView(settings->width, settings->height, settings);
  if (!view) {
    Report(34);
    return 0;
  }
  return 1;
}

void BSPRenderer::Cleanup() {
  delete view;
  view = nullptr;
  DeleteObjects();
  if (polygonized) HostListNode::Free(polygonized);
  polygonized = nullptr;
}

void BSPRenderer::CollectObjects(HostNodeData* object, std::int32_t inherited) {
  for (; object; object = HostListNode::Next(object)) {
    ProgressPoll();
    // Mode 2 takes the resolved mode passed down. For example, a parent of mode 1 with a child of
    // mode 2 gives the child 1, so the child is not collected.
    std::int32_t mode = HostObject::VisibilityMode(object);
    if (mode == 2) mode = inherited;
    if (mode == 0 && HostListNode::Type(object) == kHostObjectPolygon) {
      BSPPolyObj* polyObj = new BSPPolyObj(object, *settings);
      if (!polyObj) {
        Report(236);
        return;
      }
      // The index is set only after a successful push, so it always equals the object's place in
      // objects.
      const std::int32_t place = objects.count;
      objects.Push(polyObj);
      if (objects.count == place) {  // the list could not grow: the object is not kept
        delete polyObj;
        return;
      }
      polyObj->index = place;
    }
    // Every node's children are walked, polygon or not, with this node's resolved mode as theirs.
    CollectObjects(HostListNode::FirstChild(object), mode);
  }
}

void BSPRenderer::WeldObjects() { ::WeldObjects(objects, settings); }

// The copies of an object's polygons go straight into the clipped list, each clipped where it
// lands, instead of through a list of their own.
bool BSPRenderer::BuildAndClipPolygons(Stack<BSPPolygon>& clipped) {
  for (std::int32_t i = 0; i < objects.count; ++i) {
    ProgressPoll();
    if (BreakRequested(settings)) return false;
    BSPPolyObj& object = *objects.data[i];
    // An object whose ListPolygons fails adds nothing to clipped.
    if (object.ListPolygons(view)) view->ClipListed(object.polygons, clipped);
  }
  return true;
}

void BSPRenderer::Render(HostDocumentData* frameDocument, Stack<HFObject*>& shapes) {
  if (!view) return;
  // Made first, so that it ends last: the edges of every local polygon have gone back by then.
  const EdgeStorageScope edgeStorage;
  ShapeBucketList buckets(*settings);
  document = frameDocument;
  polygonized = HostDocument::PolygonizedCopy(document);
  if (!polygonized) {
    Report(81);
    return;
  }
  HostNodeData* camera = FrameCamera(document);
  if (!camera) {
    Report(91);
    return;
  }
  view->SetCamera(camera);
  // Top-level objects of mode 2 resolve to 0 and are shown.
  CollectObjects(HostDocument::FirstObject(polygonized), 0);
  if (BreakRequested(settings)) return;
  WeldObjects();
  if (BreakRequested(settings)) return;

  Stack<BSPPolygon> clipped;
  if (!BuildAndClipPolygons(clipped)) return;
  if (clipped.count == 0) return;

  const std::int32_t style = settings->renderStyle;
  // The wire frame is only clipped, with nothing hidden. Other styles run the beam tree, whose
  // nodes go when root leaves this block.
  if (style == kStyleWireFrame) {
    view->ClipAll(clipped);
  } else {
    BSPTree root;
    BuildBeamTree(root, clipped, view);
    view->CollectVisible(root, objects);
    if (BreakRequested(settings)) return;
  }
  // A flag raised during hiding ends the frame before any lines are emitted.
  if (IsOutOfMemory()) return;

  void (BSPPolyObj::*emit)(ShapeBucketList&) = OutputRoutine(style);
  if (emit) {
    for (std::int32_t i = 0; i < objects.count; ++i) {
      // Emission fills the meter's span from 50 to 75.
      ProgressUpdate(i, objects.count, 50, 75);
      (objects.data[i]->*emit)(buckets);
      if (BreakRequested(settings) || IsOutOfMemory()) return;
    }
  }
  view->Project(buckets);
  buckets.BuildShapes(style, shapes);
}
