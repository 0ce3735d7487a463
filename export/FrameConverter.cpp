#include "export/FrameConverter.h"

#include "bsp/BSPRenderer.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "movie/HFAnimation.h"
#include "movie/HFAnimationFrame.h"
#include "movie/HFObject.h"
#include "plugin/ExportSettings.h"

FrameConverter::FrameConverter() { ProgressReset(); }

FrameConverter::~FrameConverter() {
  EndFrame();
  for (std::int32_t i = 0; i < allShapes.count; ++i) delete allShapes.data[i];
  allShapes.Clear();
}

bool FrameConverter::Init(ExportSettings* exportSettings) {
  settings = exportSettings;
  ProgressSetOwner(settings);
  movie = settings->movie;
  if (!zbuffer.Init(settings->width, settings->height)) return false;
  coverage.width = settings->width;
  coverage.height = settings->height;
  return coverage.bits != nullptr;
}

bool FrameConverter::ConvertFrame(std::int32_t k) {
  document = settings->document;
  frameIndex = k;
  BeginFrame();
  switch (settings->renderStyle) {
    case kStyleWireFrame:
    case kStyleHiddenLines:
    case kStyleLinesByColour:
    case kStyleFilled:
      RenderHiddenSurfaces();
      break;
    case kStyleCartoonQuantized:
    case kStyleCartoonSnappedNormal:
    case kStyleCartoonTwoTone:
      ConvertRasterFrame();
      break;
    default:  // a style outside the seven leaves the frame empty
      break;
  }
  EndFrame();
  return true;
}

void FrameConverter::RenderHiddenSurfaces() {
  BSPRenderer* renderer = new BSPRenderer;
  if (!renderer) {
    SetOutOfMemory();  // the frame would stand empty in the movie
    return;
  }
  ShapeList shapes;
  renderer->Init(settings);  // a renderer without a view renders nothing
  renderer->Render(document, shapes);
  renderer->Cleanup();
  delete renderer;
  PlaceShapes(shapes, kLayerAreas);
}

void FrameConverter::BeginFrame() {
  // Asking for the frame makes it part of the movie even when nothing is placed in it, so an
  // empty frame still takes its time in the movie. The removals stand in the new frame, before
  // its placements.
  if (HFAnimationFrame* frame = movie ? movie->Frame(frameIndex) : nullptr)
    for (std::int32_t i = 0; i < frameShapes.count; ++i) frame->RemoveObject(frameShapes.data[i]);
  frameShapes.Clear();
  coverage.Empty();
}

void FrameConverter::PlaceShapes(ShapeList& shapes, std::uint16_t layerKey) {
  HFAnimationFrame* frame = movie ? movie->Frame(frameIndex) : nullptr;
  for (std::int32_t i = 0; i < shapes.count; ++i) {
    HFObject* shape = shapes.data[i];
    if (!shape) continue;
    shape->layerKey = layerKey;
    const std::int32_t owned = allShapes.count;
    allShapes.Push(shape);
    if (allShapes.count == owned) {
      delete shape;
      continue;
    }
    if (!frame) {  // kept and freed at the end, never shown; the frame table said why
      SetOutOfMemory();
      continue;
    }
    const std::int32_t placed = frameShapes.count;
    frameShapes.Push(shape);
    if (frameShapes.count == placed) continue;
    frame->AddObject(shape);
  }
  shapes.Clear();
}
