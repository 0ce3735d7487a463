#pragma once
#include <cstdint>

#include "foundation/stack"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"
#include "raster/CoverageMask.h"
#include "raster/ZBuffer.h"

struct ExportSettings;
class HFAnimation;
class HFObject;
class MeshRecord;
struct LightRecord;

// The shapes a render stage hands to the converter, in placing order. The converter takes them
// over: once placed they belong to it.
using ShapeList = Stack<HFObject*>;

// Turns the scene at the current time into the shapes of one movie frame: takes the previous
// frame's shapes off the new frame, has the renderer of the render style make the new ones,
// gives each its layer key, places it and keeps it until the export ends. Lives for one export,
// on the worker thread.
class FrameConverter : public HostAllocated {
 public:
  // Layer keys: smaller keys lie below.
  static constexpr std::uint16_t kLayerAreas = 2;        // filled areas, hidden-surface output
  static constexpr std::uint16_t kLayerSilhouettes = 3;
  static constexpr std::uint16_t kLayerCreases = 4;
  static constexpr std::uint16_t kLayerOutlines = 5;

  HostDocumentData* document = nullptr;   // the private document, from the settings per frame
  HostDocumentData* polygonized = nullptr;  // the frame's polygonized copy (raster styles)
  HFAnimation* movie = nullptr;           // from the settings at Init
  std::int32_t frameIndex = 0;            // movie frame being converted
  Stack<HFObject*> frameShapes;           // placed in the current frame; removed in the next
  Stack<HFObject*> allShapes;             // every shape of the export; owned
  Stack<MeshRecord*> meshes;              // the frame's mesh records (raster styles); owned
  Stack<LightRecord*> lights;             // the frame's lights (raster styles); owned
  HostNodeData* camera = nullptr;         // the frame's camera (raster styles)
  ZBuffer zbuffer;                        // sized once per export, cleared per raster frame
  CoverageMask coverage;
  ExportSettings* settings = nullptr;

  // Empty stacks, a raster without arrays; resets the progress meter for the new export.
  FrameConverter();
  // Deletes every shape made during the export.
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Takes the worker's settings and their movie and sizes the raster and the coverage mask to
  // the movie. False when the raster cannot be allocated or the mask has no host set.
  bool Init(ExportSettings* settings);

  // Converts movie frame k. The previous frame's shapes are removed in any case; a render style
  // outside the seven gives an empty frame.
  bool ConvertFrame(std::int32_t k);

  // Gives every shape of the list the layer key and places it in the current frame, in list
  // order; the list is left empty. A shape that cannot be kept (no memory for the stacks) is
  // deleted rather than placed, so every placed shape is removed again and freed.
  void PlaceShapes(ShapeList& shapes, std::uint16_t layerKey);

  // What CollectObjects gathers.
  enum CollectFlags : std::int32_t { kCollectLights = 1, kCollectMeshes = 2 };

  // The raster styles' scene of the frame: the camera of the active view (false without one),
  // the lights (or one white light at the camera), the polygonized copy with a mesh record per
  // visible polygon object, each built one projected.
  bool PrepareScene();
  // Walks the sibling chain from `first` and every child below it, taking the visible lights
  // and polygon objects the flags ask for. A mode "as parent" takes `inherited`.
  void CollectObjects(HostNodeData* first, std::int32_t flags, std::int32_t inherited);
  // Frees the frame's mesh and light records and its polygonized copy.
  void EndFrame();

 private:
  // Removes the previous frame's shapes in frame k and empties the mask. The raster styles clear
  // the raster themselves (ConvertRasterFrame).
  void BeginFrame();
  // The polygon styles: the hidden-surface renderer's shapes, placed with the areas' key.
  void RenderHiddenSurfaces();
  // The raster pipeline of the three cartoon styles, from the scene to the filled regions.
  void ConvertRasterFrame();
  // Runs `step` on every drawable mesh record in the progress range from..to, testing for a
  // cancel before each; false when a cancel ended it.
  template <typename Step>
  bool ForEachMesh(std::int32_t from, std::int32_t to, Step&& step);
};
