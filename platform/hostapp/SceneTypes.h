#pragma once
#include <cstdint>

#include "host/abi/SceneNumbers.h"

// The scene model's names for the numbers it shares with the plug-in (host/abi/SceneNumbers.h),
// and the container keys only the scene model itself reads and writes.
namespace hostapp {

// Objects.
constexpr std::int32_t kObjectPolygon = kHostObjectPolygon;
constexpr std::int32_t kObjectLight = kHostObjectLight;
constexpr std::int32_t kObjectCamera = kHostObjectCamera;
constexpr std::int32_t kObjectNull = kHostObjectNull;
constexpr std::int32_t kObjectCube = kHostObjectCube;
constexpr std::int32_t kObjectPlane = kHostObjectPlane;
constexpr std::int32_t kObjectSphere = kHostObjectSphere;
constexpr std::int32_t kObjectCylinder = kHostObjectCylinder;
constexpr std::int32_t kObjectTorus = kHostObjectTorus;

// Tags, and the tag data a polygon object carries (points and polygons).
constexpr std::int32_t kTagPoints = kHostTagPoints;
constexpr std::int32_t kTagPolygons = kHostTagPolygons;
constexpr std::int32_t kTagPhong = kHostTagPhong;
constexpr std::int32_t kTagTexture = kHostTagTexture;
constexpr std::int32_t kTagSelection = kHostTagSelection;
constexpr std::int32_t kTagPlugin = kHostTagPlugin;

// Materials and render settings.
constexpr std::int32_t kMaterialStandard = kHostMaterialStandard;
constexpr std::int32_t kRenderSettingsNode = kHostRenderSettingsNode;

// Container keys the scene model itself reads and writes.
constexpr std::int32_t kLightColourKey = kHostLightColour;
constexpr std::int32_t kLightBrightnessKey = kHostLightBrightness;
constexpr std::int32_t kChannelColourKey = 1000;
constexpr std::int32_t kChannelBrightnessKey = 1001;
constexpr std::int32_t kMaterialSpecularWidthKey = 1016;
constexpr std::int32_t kMaterialSpecularStrengthKey = 1017;
constexpr std::int32_t kPhongAngleKey = 1000;
constexpr std::int32_t kSelectionNameKey = 1000;
constexpr std::int32_t kTextureRestrictionKey = 1006;
constexpr std::int32_t kRenderWidthKey = kHostRenderWidth;
constexpr std::int32_t kRenderHeightKey = kHostRenderHeight;
constexpr std::int32_t kRenderFromKey = kHostRenderFrom;
constexpr std::int32_t kRenderToKey = kHostRenderTo;
constexpr std::int32_t kRenderFpsKey = kHostRenderFps;
constexpr std::int32_t kRenderOutputKey = kHostRenderOutput;

// Material channels.
constexpr std::int32_t kChannelColour = kHostChannelColour;
constexpr std::int32_t kChannelLuminance = kHostChannelLuminance;
constexpr std::int32_t kChannelSpecular = kHostChannelSpecular;
constexpr std::int32_t kChannelSpecularColour = kHostChannelSpecularColour;

// The plug-in id of the exporter's line-style tags, and the data kind of plug-in records.
constexpr std::int32_t kLineStylePluginId = kHostLineStylePluginId;
constexpr std::int32_t kPluginDataKind = kHostPluginDataKind;

// The modelling command that triangulates a polygon object in place.
constexpr std::int32_t kCommandTriangulate = kHostCommandTriangulate;

}  // namespace hostapp
