#pragma once
#include <cstdint>

#include "host/HostContainer.h"
#include "host/abi/ChannelServices.h"
#include "host/abi/Handles.h"
#include "host/abi/SceneNumbers.h"

// Materials and their channels. Every operation given a null material or channel answers null,
// false or empty.
namespace HostMaterial {

HostChannelData* Channel(const HostNodeData* material, std::int32_t id);  // null when absent
bool ChannelEnabled(const HostNodeData* material, std::int32_t id);
HostContainer ChannelData(const HostChannelData* channel);  // colour 1000, brightness 1001
HostContainer Data(const HostNodeData* material);           // the material's own data

}  // namespace HostMaterial
