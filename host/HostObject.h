#pragma once
#include <cstdint>

#include "host/HostContainer.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"

// Tag types of the data a polygon object carries.
constexpr std::int32_t kHostTagPoints = 5600;    // three floats per point
constexpr std::int32_t kHostTagPolygons = 5604;  // four 32-bit indices a, b, c, d (c == d: triangle)
constexpr std::int32_t kHostTagPhong = 5612;
constexpr std::int32_t kHostTagTexture = 5616;
constexpr std::int32_t kHostTagSelection = 5673;
constexpr std::int32_t kHostTagPlugin = 5691;

// Object types.
constexpr std::int32_t kHostObjectPolygon = 5100;
constexpr std::int32_t kHostObjectLight = 5102;

// Visibility modes.
constexpr std::int32_t kHostVisibilityShown = 0;
constexpr std::int32_t kHostVisibilityHidden = 1;
constexpr std::int32_t kHostVisibilityAsParent = 2;

// Objects and cameras. Every operation given a null object answers null, 0 or empty.
namespace HostObject {

HostNodeData* FirstTag(const HostNodeData* object);
HostNodeData* FindTag(const HostNodeData* object, std::int32_t tagType);
// Twelve floats: offset, then the x, y and z axis vectors. False (and zeros) without an object.
bool GlobalMatrix(const HostNodeData* object, float out[12]);
const void* TagData(const HostNodeData* object, std::int32_t tagType);
std::int32_t TagDataCount(const HostNodeData* object, std::int32_t tagType);
std::int32_t VisibilityMode(const HostNodeData* object);
HostContainer Data(const HostNodeData* object);   // a copy of the object's data container
float CameraFocus(const HostNodeData* camera);
float CameraAperture(const HostNodeData* camera);

}  // namespace HostObject

// The node's name (objects, tags, materials); empty when the text cannot be allocated.
HostString HostObjectName(const HostNodeData* node);
