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
  HFAnimation* movie = nullptr;           // from the settings at Init
  std::int32_t frameIndex = 0;            // movie frame being converted
  Stack<HFObject*> frameShapes;           // placed in the current frame; removed in the next
  Stack<HFObject*> allShapes;             // every shape of the export; owned
  ZBuffer zbuffer;                        // sized once per export, cleared per frame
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

 private:
  // Removes the previous frame's shapes in frame k and clears the raster and the mask.
  void BeginFrame();
  // The polygon styles: the hidden-surface renderer's shapes, placed with the areas' key.
  void RenderHiddenSurfaces();
};
