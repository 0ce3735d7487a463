#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Tag services (table word 17). The copies go into handles the caller owns; each answers 0 for a
// null tag or an `out` that takes no writes.
struct HostTagServices {
  int (*Data)(const HostNodeData* tag, HostContainerData* out);        // the tag's data container
  std::int32_t (*PluginId)(const HostNodeData* tag);                    // plug-in tags; else 0
  int (*Selection)(const HostNodeData* tag, HostSelectionData* out);   // polygon-selection tags
};
