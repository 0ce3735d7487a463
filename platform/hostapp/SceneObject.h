#pragma once
#include <memory>
#include <vector>

#include "host/abi/SceneNumbers.h"
#include "platform/hostapp/AnimationTrack.h"
#include "platform/hostapp/Primitive.h"
#include "platform/hostapp/SceneMatrix.h"
#include "platform/hostapp/SceneMesh.h"
#include "platform/hostapp/SceneNode.h"

namespace hostapp {

// Visibility modes.
constexpr std::int32_t kVisibilityShown = kHostVisibilityShown;
constexpr std::int32_t kVisibilityHidden = kHostVisibilityHidden;
constexpr std::int32_t kVisibilityAsParent = kHostVisibilityAsParent;

// An object of the scene's hierarchy. What counts depends on the type: polygon objects carry a
// mesh, primitives their shape, cameras focus and aperture, lights their colour (vector 90000)
// and brightness (real 90001) in `data`.
struct SceneObject : HostNodeData {
  SceneObject* parent = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children;
  std::vector<std::unique_ptr<SceneTag>> tags;
  std::int32_t visibility = kVisibilityAsParent;
  SceneVector position;
  SceneVector rotation;  // heading, pitch, bank in radians
  SceneVector scale{1.0, 1.0, 1.0};
  HostContainerData data;
  double focus = 36.0;
  double aperture = 36.0;
  SceneMesh mesh;
  PrimitiveShape shape;
  std::vector<AnimationTrack> tracks;

  SceneMatrix LocalMatrix() const;
  SceneMatrix GlobalMatrix() const;
  SceneTag* FindTag(std::int32_t tagType) const;
  bool IsPrimitive() const;

  // Sets the parent and `next` links of the children and tags, all the way down.
  void Relink();
  // A deep copy; its texture tags still name the source's materials until the caller maps them.
  std::unique_ptr<SceneObject> CloneTree() const;
};

// The primitive kind behind an object type, or false for a type that is no primitive.
bool PrimitiveKindOf(std::int32_t objectType, PrimitiveKind& kind);

}  // namespace hostapp
