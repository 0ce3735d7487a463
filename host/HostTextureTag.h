#pragma once
#include "host/abi/Handles.h"

namespace HostTextureTag {
// The material of a texture tag, or null (no material, or not a texture tag).
HostNodeData* Material(const HostNodeData* textureTag);
}  // namespace HostTextureTag
