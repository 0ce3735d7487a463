#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Object and camera services (table word 18). A null object answers null or 0.
struct HostObjectServices {
  HostNodeData* (*FirstTag)(const HostNodeData* object);
  HostNodeData* (*FindTag)(const HostNodeData* object, std::int32_t tagType);  // the first of that type
  // Twelve floats: offset, then the images of the unit x, y and z axes, in world space.
  int (*GlobalMatrix)(const HostNodeData* object, float out[12]);
  // A polygon object's tag data: points (5600) as three floats each, polygons (5604) as four
  // 32-bit point indices each (c == d for a triangle). Null and 0 for other types and objects.
  // The data stays valid until the object changes.
  const void* (*TagData)(const HostNodeData* object, std::int32_t tagType);
  std::int32_t (*TagDataCount)(const HostNodeData* object, std::int32_t tagType);
  std::int32_t (*VisibilityMode)(const HostNodeData* object);  // 0 shown, 1 hidden, 2 as parent
  int (*Data)(const HostNodeData* object, HostContainerData* out);  // copies the object's data
  float (*CameraFocus)(const HostNodeData* camera);
  float (*CameraAperture)(const HostNodeData* camera);
};
