#pragma once
#include <cstdint>

#include "host/HostContainer.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"
#include "host/abi/SceneNumbers.h"

// Objects and cameras. Every operation given a null object answers null, 0 or empty.
namespace HostObject {

HostNodeData* FirstTag(const HostNodeData* object);
HostNodeData* FindTag(const HostNodeData* object, std::int32_t tagType);
// Twelve floats: offset, then the x, y and z axis vectors. False (and zeros) without an object.
[[nodiscard]] bool GlobalMatrix(const HostNodeData* object, float out[12]);
const void* TagData(const HostNodeData* object, std::int32_t tagType);
std::int32_t TagDataCount(const HostNodeData* object, std::int32_t tagType);
std::int32_t VisibilityMode(const HostNodeData* object);
HostContainer Data(const HostNodeData* object);   // a copy of the object's data container
float CameraFocus(const HostNodeData* camera);
float CameraAperture(const HostNodeData* camera);

}  // namespace HostObject

// The node's name (objects, tags, materials); empty when the text cannot be allocated.
HostString HostObjectName(const HostNodeData* node);
