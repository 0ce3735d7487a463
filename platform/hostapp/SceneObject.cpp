/*
 * Gives scene objects their local and global matrices, tag lookup, primitive check, link upkeep
 * and deep copy.
 */
#include "platform/hostapp/SceneObject.h"

#include "platform/hostapp/SceneTypes.h"

namespace hostapp {

SceneMatrix SceneObject::LocalMatrix() const { return SceneMatrix::FromTransform(position, rotation, scale); }

SceneMatrix SceneObject::GlobalMatrix() const {
  SceneMatrix m = LocalMatrix();
  // Each ancestor's local matrix goes outside what has been built so far, so for grandparent G,
  // parent P and local L the result is G·P·L.
  for (const SceneObject* up = parent; up; up = up->parent) m = up->LocalMatrix().Times(m);
  return m;
}

SceneTag* SceneObject::FindTag(std::int32_t tagType) const {
  for (const auto& tag : tags) {
    // The first tag of that type in list order wins.
    if (tag->type == tagType) return tag.get();
  }
  return nullptr;
}

bool PrimitiveKindOf(std::int32_t objectType, PrimitiveKind& kind) {
  switch (objectType) {
    case kObjectCube: kind = PrimitiveKind::kCube; return true;
    case kObjectPlane: kind = PrimitiveKind::kPlane; return true;
    case kObjectSphere: kind = PrimitiveKind::kSphere; return true;
    case kObjectCylinder: kind = PrimitiveKind::kCylinder; return true;
    case kObjectTorus: kind = PrimitiveKind::kTorus; return true;
    default: return false;
  }
}

bool SceneObject::IsPrimitive() const {
  PrimitiveKind kind;
  return PrimitiveKindOf(type, kind);
}

void SceneObject::Relink() {
  LinkList(children);
  LinkList(tags);
  for (auto& child : children) {
    // Each child is pointed at this object before its own subtree is relinked.
    child->parent = this;
    child->Relink();
  }
}

std::unique_ptr<SceneObject> SceneObject::CloneTree() const {
  auto copy = std::make_unique<SceneObject>();
  // The node part is copied as a whole and the rest field by field, because children and tags are
  // unique_ptr lists that need cloning; the copy's own parent stays null.
  static_cast<HostNodeData&>(*copy) = *this;
  copy->next = nullptr;
  copy->visibility = visibility;
  copy->position = position;
  copy->rotation = rotation;
  copy->scale = scale;
  copy->data = data;
  copy->focus = focus;
  copy->aperture = aperture;
  copy->mesh = mesh;
  copy->shape = shape;
  copy->tracks = tracks;
  for (const auto& tag : tags) copy->tags.push_back(tag->Clone());
  for (const auto& child : children) copy->children.push_back(child->CloneTree());
  copy->Relink();
  return copy;
}

}  // namespace hostapp
