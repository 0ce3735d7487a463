/*
 * Serves the host's object queries from SceneObject nodes through one static table of function
 * pointers. Each entry point first narrows the node with dynamic_cast and returns null, 0 or 0.0f
 * for anything that is not a SceneObject. Mesh data is answered only for polygon objects, and
 * every pointer handed out is borrowed from the object.
 */
#include <algorithm>

#include "platform/hostapp/SceneFamilies.h"
#include "platform/hostapp/SceneObject.h"
#include "platform/hostapp/SceneTypes.h"

namespace hostapp {
namespace {

const SceneObject* AsObject(const HostNodeData* node) { return dynamic_cast<const SceneObject*>(node); }

HostNodeData* FirstTag(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  // Null both for a node that is not an object and for an object with no tags; the tag list keeps
  // the tag.
  return object && !object->tags.empty() ? object->tags.front().get() : nullptr;
}

HostNodeData* FindTag(const HostNodeData* node, std::int32_t tagType) {
  const SceneObject* object = AsObject(node);
  return object ? object->FindTag(tagType) : nullptr;
}

int GlobalMatrix(const HostNodeData* node, float out[12]) {
  const SceneObject* object = AsObject(node);
  // A null out buffer fails without writing; otherwise exactly 12 floats are written.
  if (!object || !out) return 0;
  const std::array<float, 12> m = object->GlobalMatrix().ToFloats();
  std::copy(m.begin(), m.end(), out);
  return 1;
}

const SceneMesh* MeshOf(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  return object && object->type == kObjectPolygon ? &object->mesh : nullptr;
}

const void* TagData(const HostNodeData* node, std::int32_t tagType) {
  const SceneMesh* mesh = MeshOf(node);
  if (!mesh) return nullptr;
  // Empty arrays answer null rather than data() of an empty vector, so a non-null pointer always
  // has elements behind it; TagDataCount gives the matching count.
  if (tagType == kTagPoints) return mesh->points.empty() ? nullptr : mesh->points.data();
  if (tagType == kTagPolygons) return mesh->polygons.empty() ? nullptr : mesh->polygons.data();
  return nullptr;
}

std::int32_t TagDataCount(const HostNodeData* node, std::int32_t tagType) {
  const SceneMesh* mesh = MeshOf(node);
  if (!mesh) return 0;
  if (tagType == kTagPoints) return mesh->PointCount();
  if (tagType == kTagPolygons) return mesh->PolygonCount();
  return 0;
}

std::int32_t VisibilityMode(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  return object ? object->visibility : 0;
}

int Data(const HostNodeData* node, HostContainerData* out) {
  const SceneObject* object = AsObject(node);
  return object ? CopyContainerOut(object->data, out) : 0;
}

float CameraFocus(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  // Narrowed from the object's stored value to float.
  return object ? static_cast<float>(object->focus) : 0.0f;
}

float CameraAperture(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  return object ? static_cast<float>(object->aperture) : 0.0f;
}

}  // namespace

const HostObjectServices* ObjectFamily() {
  // Positional: the order must follow the members of HostObjectServices.
  static const HostObjectServices family = {
      FirstTag, FindTag, GlobalMatrix, TagData, TagDataCount, VisibilityMode, Data,
      CameraFocus, CameraAperture,
  };
  return &family;
}

}  // namespace hostapp
