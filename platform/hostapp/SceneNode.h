#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/abi/ChannelServices.h"
#include "host/abi/Handles.h"
#include "platform/hostapp/Containers.h"

// Every node of a document's lists (objects, tags, materials, render settings) behind the
// HostNodeData handle: its type id, name, identity and the next node of its list.
struct HostNodeData {
  virtual ~HostNodeData() = default;
  std::int32_t type = 0;
  std::string name;
  std::int32_t idLo = 0, idHi = 0;  // the unique identity; (0, 0) for none
  HostNodeData* next = nullptr;     // the next node of the same list, kept by the list's owner
};

// A material channel: its data (colour vector 1000, brightness 1001) and whether it is on.
struct HostChannelData {
  bool enabled = true;
  HostContainerData data;
};

namespace hostapp {

struct SceneMaterial;

// A tag on an object. Which fields count depends on the type: plug-in tags carry their plug-in
// id, texture tags their material, polygon-selection tags their polygon indices.
struct SceneTag : HostNodeData {
  HostContainerData data;
  std::int32_t pluginId = 0;
  SceneMaterial* material = nullptr;   // a material of the same document, or null
  std::vector<std::int32_t> polygons;  // ascending, no repeats

  std::unique_ptr<SceneTag> Clone() const { return std::make_unique<SceneTag>(*this); }
};

// A material: its four channels (colour 0, luminance 1, specular 8, specular colour 9), each
// present or not, and its own data (specular width 1016 and strength 1017).
struct SceneMaterial : HostNodeData {
  static constexpr int kChannelIds[4] = {0, 1, 8, 9};
  std::unique_ptr<HostChannelData> channels[4];
  HostContainerData data;

  // The channel of that id, or null when the material has none.
  HostChannelData* Channel(std::int32_t id) const;
  // The channel of that id, made when missing; null for an id that is none of the four.
  HostChannelData* AddChannel(std::int32_t id);
  std::unique_ptr<SceneMaterial> Clone() const;
};

// Links the nodes of a list in order through their `next`.
template <typename T>
void LinkList(const std::vector<std::unique_ptr<T>>& nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->next = i + 1 < nodes.size() ? nodes[i + 1].get() : nullptr;
  }
}

}  // namespace hostapp
