#pragma once
#include "host/abi/Handles.h"

// Texture tag services (table word 22).
struct HostTextureTagServices {
  HostNodeData* (*Material)(const HostNodeData* textureTag);  // the tag's material, or null
};
