/*
 * Forwards object and camera queries to the object family, and node names to the node family.
 * Every call checks its object, the family and the entry first, and otherwise answers null, 0,
 * 0.0f, or an unfilled container or name.
 */
#include "host/HostObject.h"

#include <algorithm>

#include "host/HostServices.h"
#include "host/abi/NodeServices.h"
#include "host/abi/ObjectServices.h"

namespace {
const HostObjectServices* Family() { return HostServices().objects; }
}  // namespace

namespace HostObject {

HostNodeData* FirstTag(const HostNodeData* object) {
  return object && Family() && Family()->FirstTag ? Family()->FirstTag(object) : nullptr;
}

HostNodeData* FindTag(const HostNodeData* object, std::int32_t tagType) {
  return object && Family() && Family()->FindTag ? Family()->FindTag(object, tagType) : nullptr;
}

bool GlobalMatrix(const HostNodeData* object, float out[12]) {
  // The twelve floats are zeroed first, so when the host is not asked the caller finds zeros, not
  // leftover data.
  std::fill(out, out + 12, 0.0f);
  return object && Family() && Family()->GlobalMatrix && Family()->GlobalMatrix(object, out) != 0;
}

const void* TagData(const HostNodeData* object, std::int32_t tagType) {
  return object && Family() && Family()->TagData ? Family()->TagData(object, tagType) : nullptr;
}

std::int32_t TagDataCount(const HostNodeData* object, std::int32_t tagType) {
  return object && Family() && Family()->TagDataCount ? Family()->TagDataCount(object, tagType) : 0;
}

std::int32_t VisibilityMode(const HostNodeData* object) {
  return object && Family() && Family()->VisibilityMode ? Family()->VisibilityMode(object) : 0;
}

HostContainer Data(const HostNodeData* object) {
  HostContainer data;
  // The host writes the object's data into the new container's handle; without it the container
  // stays as made.
  if (object && Family() && Family()->Data) Family()->Data(object, data.Handle());
  return data;
}

float CameraFocus(const HostNodeData* camera) {
  return camera && Family() && Family()->CameraFocus ? Family()->CameraFocus(camera) : 0.0f;
}

float CameraAperture(const HostNodeData* camera) {
  return camera && Family() && Family()->CameraAperture ? Family()->CameraAperture(camera) : 0.0f;
}

}  // namespace HostObject

// The name comes from the node family, which objects, tags and materials share. The host writes
// into the new string's handle, and with no handle or entry the string stays as constructed.
HostString HostObjectName(const HostNodeData* node) {
  HostString name;
  const HostNodeServices* nodes = HostServices().nodes;
  if (node && nodes && nodes->Name) nodes->Name(node, name.Handle());
  return name;
}
