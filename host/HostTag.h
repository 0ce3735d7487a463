#pragma once
#include <cstdint>

#include "host/HostContainer.h"
#include "host/HostSelection.h"
#include "host/abi/Handles.h"

// Tags. Every operation given a null tag answers 0 or empty.
namespace HostTag {

HostContainer Data(const HostNodeData* tag);   // a copy of the tag's data container
std::int32_t PluginId(const HostNodeData* tag);  // a plug-in tag's plug-in id; else 0
// Copies a polygon-selection tag's polygon indices into `out` (replacing what it held); false
// for another tag or when `out` cannot take them.
[[nodiscard]] bool Selection(const HostNodeData* tag, HostSelection& out);

}  // namespace HostTag
