/*
 * Forwards material queries to the material family and channel data to the separate channel
 * family. The container getters let the host fill a fresh HostContainer through its handle.
 */
#include "host/HostMaterial.h"

#include "host/HostServices.h"
#include "host/abi/MaterialServices.h"

namespace {
const HostMaterialServices* Family() { return HostServices().materials; }
}  // namespace

namespace HostMaterial {

HostChannelData* Channel(const HostNodeData* material, std::int32_t id) {
  return material && Family() && Family()->Channel ? Family()->Channel(material, id) : nullptr;
}

bool ChannelEnabled(const HostNodeData* material, std::int32_t id) {
  return material && Family() && Family()->ChannelEnabled && Family()->ChannelEnabled(material, id) != 0;
}

HostContainer ChannelData(const HostChannelData* channel) {
  HostContainer data;
  // A channel's data comes from the channels family, not the materials family; when the host
  // cannot be asked, the container comes back as it was made.
  const HostChannelServices* channels = HostServices().channels;
  if (channel && channels && channels->Data) channels->Data(channel, data.Handle());
  return data;
}

HostContainer Data(const HostNodeData* material) {
  HostContainer data;
  if (material && Family() && Family()->Data) Family()->Data(material, data.Handle());
  return data;
}

}  // namespace HostMaterial
