#pragma once
#include <cstdint>

#include "bsp/BSPView.h"
#include "foundation/stack"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

struct ExportSettings;
class HFObject;

// Renders one movie frame in the four polygon styles: polygonizes a copy of the scene, sets up
// the camera's view, collects the visible polygon objects, welds their nearly equal points,
// builds and frustum-clips their polygons, removes what is hidden (not at all in the wire frame,
// with the beam tree otherwise), and builds the frame's shapes from the objects' lines.
// Made, rendered, cleaned up and deleted within one frame, on the export worker thread.
class BSPRenderer : public HostAllocated {
 public:
  BSPView* view = nullptr;                     // owned, from Init
  HostDocumentData* document = nullptr;        // the frame's document; not owned
  HostDocumentData* polygonized = nullptr;     // owned until Cleanup
  BSPObjectList objects;                       // owned; an object's index is its place here
  ExportSettings* settings = nullptr;          // not owned

  BSPRenderer() = default;
  // Frees the view and the objects that Cleanup has not freed (not the polygonized copy).
  ~BSPRenderer();
  BSPRenderer(const BSPRenderer&) = delete;
  BSPRenderer& operator=(const BSPRenderer&) = delete;

  // Keeps the settings and makes the view of the movie's size; 0 when it cannot be allocated.
  std::int32_t Init(ExportSettings* exportSettings);
  // Appends the frame's shapes to shapes; the caller owns them. A cancel, a missing camera or
  // lack of memory leaves the frame without shapes.
  void Render(HostDocumentData* frameDocument, Stack<HFObject*>& shapes);
  // Frees the view, the objects and the polygonized copy.
  void Cleanup();
  // A polygon object for each shown polygon object in and below the sibling list; a child of
  // mode "as parent" takes the parent's resolved mode.
  void CollectObjects(HostNodeData* first, std::int32_t inherited);
  void WeldObjects();
  // Each object's polygons listed, and the inside part of a copy of each appended to clipped,
  // object by object, each object's polygons last-listed first. False on a cancel.
  bool BuildAndClipPolygons(Stack<BSPPolygon>& clipped);

 private:
  void DeleteObjects();
};
