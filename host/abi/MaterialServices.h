#pragma once
#include <cstdint>

#include "host/abi/ChannelServices.h"
#include "host/abi/Handles.h"

// Material services (table word 21). Channels: 0 colour, 1 luminance, 8 specular, 9 specular
// colour.
struct HostMaterialServices {
  HostChannelData* (*Channel)(const HostNodeData* material, std::int32_t id);  // null when absent
  int (*ChannelEnabled)(const HostNodeData* material, std::int32_t id);
  int (*Data)(const HostNodeData* material, HostContainerData* out);  // the material's own data
};
