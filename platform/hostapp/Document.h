#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/abi/HostTime.h"
#include "platform/hostapp/SceneNode.h"
#include "platform/hostapp/SceneObject.h"

// A view: it looks through a camera object of its document, or through its own editor camera
// when it names none.
struct HostViewData {
  hostapp::SceneObject* sceneCamera = nullptr;
  std::unique_ptr<hostapp::SceneObject> editorCamera;
};

// A scene document: timing, materials, the object tree, render settings, the active view and
// the plug-ins' data containers by kind.
struct HostDocumentData {
  std::int32_t fps = 30;
  HostTime start;
  HostTime end;
  HostTime time;
  std::vector<std::unique_ptr<hostapp::SceneMaterial>> materials;
  std::vector<std::unique_ptr<hostapp::SceneObject>> objects;  // top level
  hostapp::SceneTag renderSettings;  // its data holds keys 5008 ... 5041
  HostViewData view;
  std::map<std::int32_t, HostContainerData> dataByKind;
  // Counts the plug-in's stores into dataByKind, so the host can tell whether one happened.
  std::uint64_t dataStores = 0;
  std::string directory;
  std::string fileName;

  HostDocumentData();
  // Sets every parent and `next` link after the lists changed.
  void Relink();
  // The current time as a frame of the document's rate (fractions kept).
  double CurrentFrame() const;
};

namespace hostapp {

// A new empty document from the host's memory (null when the allocator refuses), and its release.
HostDocumentData* NewDocument();
void FreeDocument(HostDocumentData* document);

// Makes `to` a copy of `from` that shares nothing with it: every node is copied, texture tags
// and the view point at the copy's own materials and camera. False (and `to` untouched) when
// memory runs out.
bool CopyDocument(const HostDocumentData& from, HostDocumentData& to);

// A new copy in which every primitive, at any depth, is a polygon object of its generated mesh
// with the same name, identity, matrix, tags and children. Null when memory runs out.
HostDocumentData* PolygonizedCopy(const HostDocumentData& document);

// Sets every animated value from its tracks at the document's current time.
void Animate(HostDocumentData& document);

// Every object of the document, parents before children, in list order.
std::vector<SceneObject*> AllObjects(const HostDocumentData& document);
SceneObject* FindObject(const HostDocumentData& document, const std::string& name);
SceneMaterial* FindMaterial(const HostDocumentData& document, const std::string& name);

// Hooks documents into the general family: the active document it hands out, and the modelling
// commands it answers. The active document is not owned.
void SetActiveDocument(HostDocumentData* document);
HostDocumentData* ActiveDocument();

}  // namespace hostapp
