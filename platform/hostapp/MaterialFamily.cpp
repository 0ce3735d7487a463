/*
 * Answers the host's material and channel service calls from the scene model. Each entry point
 * narrows the opaque node with dynamic_cast and returns null or 0 when it is not a SceneMaterial,
 * so callers may pass any node, or null. Both tables are built once, on first use.
 */
#include "platform/hostapp/SceneFamilies.h"
#include "platform/hostapp/SceneNode.h"

namespace hostapp {
namespace {

const SceneMaterial* AsMaterial(const HostNodeData* node) {
  return dynamic_cast<const SceneMaterial*>(node);
}

HostChannelData* Channel(const HostNodeData* node, std::int32_t id) {
  const SceneMaterial* material = AsMaterial(node);
  return material ? material->Channel(id) : nullptr;
}

int ChannelEnabled(const HostNodeData* node, std::int32_t id) {
  const HostChannelData* channel = Channel(node, id);
  // 1 only when the channel exists and is enabled.
  return channel && channel->enabled ? 1 : 0;
}

int Data(const HostNodeData* node, HostContainerData* out) {
  const SceneMaterial* material = AsMaterial(node);
  return material ? CopyContainerOut(material->data, out) : 0;
}

int ChannelDataService(const HostChannelData* channel, HostContainerData* out) {
  return channel ? CopyContainerOut(channel->data, out) : 0;
}

}  // namespace

const HostMaterialServices* MaterialFamily() {
  // Positional initialisation: the order must follow the members of HostMaterialServices.
  static const HostMaterialServices family = {Channel, ChannelEnabled, Data};
  return &family;
}

const HostChannelServices* ChannelFamily() {
  static const HostChannelServices family = {ChannelDataService};
  return &family;
}

}  // namespace hostapp
