/*
 * Gives materials their fixed four channel slots, each found by matching an id against
 * kChannelIds, and makes deep copies of materials.
 */
#include "platform/hostapp/SceneNode.h"

namespace hostapp {

HostChannelData* SceneMaterial::Channel(std::int32_t id) const {
  for (int i = 0; i < 4; ++i) {
    if (kChannelIds[i] == id) return channels[i].get();
  }
  return nullptr;
}

HostChannelData* SceneMaterial::AddChannel(std::int32_t id) {
  for (int i = 0; i < 4; ++i) {
    if (kChannelIds[i] == id) {
      if (!channels[i]) channels[i] = std::make_unique<HostChannelData>();
      return channels[i].get();
    }
  }
  return nullptr;
}

std::unique_ptr<SceneMaterial> SceneMaterial::Clone() const {
  auto copy = std::make_unique<SceneMaterial>();
  // Only the node part is copied as a whole. next is cleared because the copy belongs to no list
  // yet, and each channel gets its own HostChannelData.
  static_cast<HostNodeData&>(*copy) = *this;
  copy->next = nullptr;
  copy->data = data;
  for (int i = 0; i < 4; ++i) {
    if (channels[i]) copy->channels[i] = std::make_unique<HostChannelData>(*channels[i]);
  }
  return copy;
}

}  // namespace hostapp
