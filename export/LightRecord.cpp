/*
 * Builds a light record from a host light object: the colour read from its data is scaled by its
 * brightness, and its position is the offset of its global matrix.
 */
#include "export/LightRecord.h"

#include "host/HostContainer.h"
#include "host/HostObject.h"

namespace {
constexpr std::int32_t kLightColourKey = kHostLightColour;
constexpr std::int32_t kLightBrightnessKey = kHostLightBrightness;
}  // namespace

bool LightRecord::FromObject(const HostNodeData* light) {
  float m[12];
  if (!light || !HostObject::GlobalMatrix(light, m)) return false;
  const HostContainer data = HostObject::Data(light);
  const float brightness = static_cast<float>(data.ReadFloat(kLightBrightnessKey, 0.0));
  const FVector c = data.ReadFVector(kLightColourKey);
  // Brightness 0.5 with colour (1, 0.8, 0) gives (0.5, 0.4, 0).
  colour = FVector(brightness * c.x, brightness * c.y, brightness * c.z);
  position = DVector(m[0], m[1], m[2]);
  return true;
}
