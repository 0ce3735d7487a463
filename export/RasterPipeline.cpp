// The frame converter's road through the three cartoon styles: the scene of the frame (camera,
// lights, the polygonized copy and its mesh records), back faces, the depth pass, the style's
// colour pass, the filled regions traced from the raster and the three line stages
// (silhouettes, creases, object outlines).

#include "export/FrameConverter.h"
#include "export/LightRecord.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostDocument.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostView.h"
#include "movie/HFObject.h"
#include "plugin/ExportSettings.h"
#include "raster/MeshRecord.h"
#include "raster/RasterVectorizer.h"

namespace {

// Deletes the shapes a stage made before it was ended early.
void DeleteShapes(ShapeList& shapes) {
  for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
  shapes.Clear();
}

}  // namespace

template <typename Step>
bool FrameConverter::ForEachMesh(std::int32_t from, std::int32_t to, Step&& step) {
  const std::int32_t n = meshes.count;
  for (std::int32_t i = 0; i < n; ++i) {
    ProgressUpdate(i, n, from, to);
    if (BreakRequested(settings)) return false;
    MeshRecord* mesh = meshes.data[i];
    if (mesh && mesh->built) step(*mesh);
  }
  return true;
}

void FrameConverter::ConvertRasterFrame() {
  // Only these styles draw into the raster, so it is cleared here rather than at every frame
  // start, where the other styles would write several bytes per pixel of the movie for nothing.
  zbuffer.Clear();
  if (!PrepareScene()) return;
  if (!ForEachMesh(0, 14, [](MeshRecord& m) {
        m.CullBackFaces();
        CensusAdd(m.FaceCensus());
      }))
    return;
  if (!ForEachMesh(14, 28, [](MeshRecord& m) { m.DrawDepthIds(); })) return;
  bool finished = false;
  switch (settings->renderStyle) {
    case kStyleCartoonQuantized:
      finished = ForEachMesh(28, 42, [](MeshRecord& m) { m.DrawShadedQuantized(); });
      break;
    case kStyleCartoonSnappedNormal:
      finished = ForEachMesh(28, 42, [](MeshRecord& m) { m.DrawShadedSnappedNormal(); });
      break;
    default:
      finished = ForEachMesh(28, 42, [](MeshRecord& m) { m.DrawShadedTwoTone(); });
      break;
  }
  if (!finished) return;
  ShapeList regions;
  if (!RasterVectorizer::VectorizeFillRegions(*this, regions, 42, 56)) {
    DeleteShapes(regions);
    return;
  }
  PlaceShapes(regions, kLayerAreas);

  // The line stages. Silhouettes go first: they fill the coverage mask that keeps the object
  // outlines of the last stage off the pixels they already drew.
  const bool outlines = settings->lineStyle.outlines != 0;
  if (outlines) {
    ShapeList silhouettes;
    if (!ForEachMesh(56, 70, [&](MeshRecord& m) { m.CollectSilhouetteEdges(silhouettes); })) {
      DeleteShapes(silhouettes);
      return;
    }
    PlaceShapes(silhouettes, kLayerSilhouettes);
  }
  if (settings->lineStyle.creases) {
    ShapeList creases;
    if (!ForEachMesh(70, 84, [&](MeshRecord& m) { m.CollectCreaseEdges(creases); })) {
      DeleteShapes(creases);
      return;
    }
    PlaceShapes(creases, kLayerCreases);
  }
  if (outlines) {
    ShapeList borders;
    if (!RasterVectorizer::VectorizeOutlines(*this, borders, 84, 100)) {
      DeleteShapes(borders);
      return;
    }
    PlaceShapes(borders, kLayerOutlines);
  }
}

bool FrameConverter::PrepareScene() {
  HostViewData* view = HostDocument::ActiveView(document);
  camera = HostView::HasSceneCamera(view) ? HostView::SceneCamera(view, document)
                                          : HostView::EditorCamera(view);
  if (!camera) return false;

  CollectObjects(HostDocument::FirstObject(document), kCollectLights, kHostVisibilityShown);
  if (lights.count == 0) {
    // A scene without lights is lit from the eye.
    float m[12];
    auto* headlight = HostObject::GlobalMatrix(camera, m) ? new LightRecord : nullptr;
    if (headlight) {
      headlight->colour = FVector(1.0f, 1.0f, 1.0f);
      headlight->position = DVector(m[0], m[1], m[2]);
      const std::int32_t before = lights.count;
      lights.Push(headlight);
      if (lights.count == before) delete headlight;
    } else {
      SetOutOfMemory();  // the frame would be drawn unlit
    }
  }

  // Lights come first: every mesh record takes the light list when it is built.
  polygonized = HostDocument::PolygonizedCopy(document);
  if (!polygonized) SetOutOfMemory();  // without the copy the frame would stand empty
  if (polygonized)
    CollectObjects(HostDocument::FirstObject(polygonized), kCollectMeshes, kHostVisibilityShown);
  for (std::int32_t i = 0; i < meshes.count; ++i)
    if (meshes.data[i]->built) meshes.data[i]->ProjectAndCull();
  return true;
}

void FrameConverter::CollectObjects(HostNodeData* first, std::int32_t flags,
                                    std::int32_t inherited) {
  for (HostNodeData* o = first; o; o = HostListNode::Next(o)) {
    std::int32_t mode = HostObject::VisibilityMode(o);
    if (mode == kHostVisibilityAsParent) mode = inherited;
    if (mode == kHostVisibilityShown) {
      const std::int32_t type = HostListNode::Type(o);
      if (type == kHostObjectPolygon && (flags & kCollectMeshes)) {
        if (auto* record = new MeshRecord) {
          record->built = record->Build(o, camera, &zbuffer, &lights, &coverage, *settings);
          const std::int32_t before = meshes.count;
          meshes.Push(record);
          if (meshes.count == before) delete record;
        } else {
          SetOutOfMemory();  // a record that cannot be allocated would leave the object out
        }
      } else if (type == kHostObjectLight && (flags & kCollectLights)) {
        // A light whose place the host cannot give is left out rather than put at the origin.
        if (auto* light = new LightRecord) {
          const std::int32_t before = lights.count;
          if (light->FromObject(o)) lights.Push(light);
          if (lights.count == before) delete light;
        } else {
          SetOutOfMemory();
        }
      }
    }
    CollectObjects(HostListNode::FirstChild(o), flags, mode);
  }
}

void FrameConverter::EndFrame() {
  for (std::int32_t i = 0; i < meshes.count; ++i) delete meshes.data[i];
  meshes.Clear();
  for (std::int32_t i = 0; i < lights.count; ++i) delete lights.data[i];
  lights.Clear();
  if (polygonized) HostDocument::Free(polygonized);
  polygonized = nullptr;
  camera = nullptr;
}
