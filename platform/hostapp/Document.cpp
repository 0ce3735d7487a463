/*
 * Holds the host's scene documents: their creation and release, deep copies, polygonized copies,
 * animation at the current time, lookups, and the process-wide active document. CopyDocument
 * clones the plain parts into a scratch document, relinks it and remaps its internal pointers by
 * walk order. Only then does it move everything into the target, so the target changes only after
 * nothing more can fail. The active document lives in an atomic pointer, and FreeDocument clears
 * it when that document is freed.
 */
#include "platform/hostapp/Document.h"

#include <atomic>
#include <functional>
#include <new>
#include <unordered_map>

#include "platform/hostapp/General.h"
#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/SceneTypes.h"

HostDocumentData::HostDocumentData() { renderSettings.type = hostapp::kRenderSettingsNode; }

void HostDocumentData::Relink() {
  hostapp::LinkList(materials);
  hostapp::LinkList(objects);
  for (auto& object : objects) {
    object->parent = nullptr;
    object->Relink();
  }
}

// Fractions are kept: at 30 fps a time of 1.5 seconds gives frame 45.0, and 1.51 seconds gives
// 45.3.
double HostDocumentData::CurrentFrame() const { return time.Seconds() * fps; }

namespace hostapp {
namespace {

// The active document, not owned; read through the source registered in SetActiveDocument and
// cleared by FreeDocument.
std::atomic<HostDocumentData*> g_active{nullptr};

// Appends each object before its children, depth first, which fixes the walk order that
// MapPointers relies on to pair objects of two documents.
void CollectObjects(const std::vector<std::unique_ptr<SceneObject>>& list, std::vector<SceneObject*>& out) {
  for (const auto& object : list) {
    out.push_back(object.get());
    CollectObjects(object->children, out);
  }
}

// The copy of everything but the pointers into the document, which the caller maps.
void CopyPlainParts(const HostDocumentData& from, HostDocumentData& to) {
  to.fps = from.fps;
  to.start = from.start;
  to.end = from.end;
  to.time = from.time;
  to.renderSettings = from.renderSettings;
  to.dataByKind = from.dataByKind;
  to.directory = from.directory;
  to.fileName = from.fileName;
  for (const auto& material : from.materials) to.materials.push_back(material->Clone());
  for (const auto& object : from.objects) to.objects.push_back(object->CloneTree());
  if (from.view.editorCamera) to.view.editorCamera = from.view.editorCamera->CloneTree();
}

// Points texture tags and the view of `to` at its own materials and camera. Both documents
// hold the same trees, so objects correspond in walk order.
void MapPointers(const HostDocumentData& from, HostDocumentData& to) {
  std::unordered_map<const SceneMaterial*, SceneMaterial*> materials;
  // Materials correspond by index, since CopyPlainParts cloned them in list order.
  for (std::size_t i = 0; i < from.materials.size(); ++i) {
    materials[from.materials[i].get()] = to.materials[i].get();
  }
  const std::vector<SceneObject*> fromObjects = AllObjects(from), toObjects = AllObjects(to);
  for (std::size_t i = 0; i < toObjects.size(); ++i) {
    // A scene camera that is not an object of the tree matches nothing and stays null in the copy.
    if (from.view.sceneCamera == fromObjects[i]) to.view.sceneCamera = toObjects[i];
    for (auto& tag : toObjects[i]->tags) {
      if (!tag->material) continue;
      const auto found = materials.find(tag->material);
      // A tag whose material is not in the source's list ends up pointing at nothing rather than
      // at the source document.
      tag->material = found == materials.end() ? nullptr : found->second;
    }
  }
}

void Polygonize(std::vector<std::unique_ptr<SceneObject>>& list) {
  for (auto& object : list) {
    PrimitiveKind kind;
    // Only types PrimitiveKindOf recognises are converted; every object, converted or not, still
    // has its children visited.
    if (PrimitiveKindOf(object->type, kind)) {
      object->shape.kind = kind;
      object->mesh = BuildPrimitiveMesh(object->shape);
      object->type = kObjectPolygon;
    }
    Polygonize(object->children);
  }
}

void ApplyTrack(SceneObject& object, const AnimationTrack& track, double frame) {
  // Focus and brightness use only the first of the three values.
  const std::array<double, 3> v = track.ValueAt(frame);
  switch (track.target) {
    case AnimationTarget::kPosition: object.position = {v[0], v[1], v[2]}; break;
    case AnimationTarget::kRotation: object.rotation = {v[0], v[1], v[2]}; break;
    case AnimationTarget::kScale: object.scale = {v[0], v[1], v[2]}; break;
    case AnimationTarget::kFocus: object.focus = v[0]; break;
    // Light colour and brightness are stored in the object's data container under the light keys
    // rather than in fields.
    case AnimationTarget::kColor:
      PutValue(&object.data, kLightColourKey, ContainerValue::Vector(v[0], v[1], v[2]));
      break;
    case AnimationTarget::kBrightness:
      PutValue(&object.data, kLightBrightnessKey, ContainerValue::Real(v[0]));
      break;
  }
}

}  // namespace

HostDocumentData* NewDocument() { return NewHandleObject<HostDocumentData>(); }

void FreeDocument(HostDocumentData* document) {
  HostDocumentData* expected = document;
  // Clears the active pointer only if it still holds this document, so freeing any other document
  // leaves it alone.
  g_active.compare_exchange_strong(expected, nullptr);
  delete document;
}

bool CopyDocument(const HostDocumentData& from, HostDocumentData& to) {
  // Copying a document onto itself succeeds without doing anything.
  if (&from == &to) return true;
  if (!AllocationAllowed()) return false;
  try {
    // Everything is built in a scratch document first, so a bad_alloc leaves `to` as it was.
    HostDocumentData copy;
    CopyPlainParts(from, copy);
    // Gives the cloned trees their parent and next links before the pointers are remapped and
    // handed over.
    copy.Relink();
    MapPointers(from, copy);
    // Moving the owning pointers keeps the nodes at their addresses, so the camera and material
    // pointers set by MapPointers stay valid in `to`.
    to.fps = copy.fps;
    to.start = copy.start;
    to.end = copy.end;
    to.time = copy.time;
    to.materials = std::move(copy.materials);
    to.objects = std::move(copy.objects);
    to.renderSettings = std::move(copy.renderSettings);
    to.view.sceneCamera = copy.view.sceneCamera;
    to.view.editorCamera = std::move(copy.view.editorCamera);
    to.dataByKind = std::move(copy.dataByKind);
    to.directory = std::move(copy.directory);
    to.fileName = std::move(copy.fileName);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

HostDocumentData* PolygonizedCopy(const HostDocumentData& document) {
  HostDocumentData* copy = NewDocument();
  if (!copy) return nullptr;
  try {
    // A failed copy or a bad_alloc while polygonizing frees the half-made document, so the caller
    // gets null and has nothing to release.
    if (!CopyDocument(document, *copy)) {
      FreeDocument(copy);
      return nullptr;
    }
    Polygonize(copy->objects);
  } catch (const std::bad_alloc&) {
    FreeDocument(copy);
    return nullptr;
  }
  return copy;
}

void Animate(HostDocumentData& document) {
  // The frame is computed once, so every track of every object is sampled at the same fractional
  // frame.
  const double frame = document.CurrentFrame();
  for (SceneObject* object : AllObjects(document)) {
    for (const AnimationTrack& track : object->tracks) ApplyTrack(*object, track, frame);
  }
}

std::vector<SceneObject*> AllObjects(const HostDocumentData& document) {
  std::vector<SceneObject*> out;
  CollectObjects(document.objects, out);
  return out;
}

SceneObject* FindObject(const HostDocumentData& document, const std::string& name) {
  for (SceneObject* object : AllObjects(document)) {
    if (object->name == name) return object;
  }
  return nullptr;
}

SceneMaterial* FindMaterial(const HostDocumentData& document, const std::string& name) {
  for (const auto& material : document.materials) {
    if (material->name == name) return material.get();
  }
  return nullptr;
}

void SetActiveDocument(HostDocumentData* document) {
  g_active = document;
  // The source reads the atomic at each call, so later calls of SetActiveDocument or FreeDocument
  // show through it.
  SetActiveDocumentSource([] { return g_active.load(); });
}

HostDocumentData* ActiveDocument() { return g_active; }

}  // namespace hostapp
