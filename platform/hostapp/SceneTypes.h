#pragma once
#include <cstdint>

// The type ids of the scene's nodes, as the node family reports them.
namespace hostapp {

// Objects.
constexpr std::int32_t kObjectPolygon = 5100;
constexpr std::int32_t kObjectLight = 5102;
constexpr std::int32_t kObjectCamera = 5103;
constexpr std::int32_t kObjectNull = 5104;
constexpr std::int32_t kObjectCube = 5110;
constexpr std::int32_t kObjectPlane = 5111;
constexpr std::int32_t kObjectSphere = 5112;
constexpr std::int32_t kObjectCylinder = 5113;
constexpr std::int32_t kObjectTorus = 5114;

// Tags, and the tag data a polygon object carries (points and polygons).
constexpr std::int32_t kTagPoints = 5600;
constexpr std::int32_t kTagPolygons = 5604;
constexpr std::int32_t kTagPhong = 5612;
constexpr std::int32_t kTagTexture = 5616;
constexpr std::int32_t kTagSelection = 5673;
constexpr std::int32_t kTagPlugin = 5691;

// Materials and render settings.
constexpr std::int32_t kMaterialStandard = 5703;
constexpr std::int32_t kRenderSettingsNode = 5800;

// Container keys the scene model itself reads and writes.
constexpr std::int32_t kLightColourKey = 90000;
constexpr std::int32_t kLightBrightnessKey = 90001;
constexpr std::int32_t kChannelColourKey = 1000;
constexpr std::int32_t kChannelBrightnessKey = 1001;
constexpr std::int32_t kMaterialSpecularWidthKey = 1016;
constexpr std::int32_t kMaterialSpecularStrengthKey = 1017;
constexpr std::int32_t kPhongAngleKey = 1000;
constexpr std::int32_t kSelectionNameKey = 1000;
constexpr std::int32_t kTextureRestrictionKey = 1006;
constexpr std::int32_t kRenderWidthKey = 5008;
constexpr std::int32_t kRenderHeightKey = 5009;
constexpr std::int32_t kRenderFromKey = 5017;
constexpr std::int32_t kRenderToKey = 5018;
constexpr std::int32_t kRenderFpsKey = 5020;
constexpr std::int32_t kRenderOutputKey = 5041;

// Material channels.
constexpr std::int32_t kChannelColour = 0;
constexpr std::int32_t kChannelLuminance = 1;
constexpr std::int32_t kChannelSpecular = 8;
constexpr std::int32_t kChannelSpecularColour = 9;

// The plug-in id of the exporter's line-style tags, and the data kind of plug-in records.
constexpr std::int32_t kLineStylePluginId = 1010209;
constexpr std::int32_t kPluginDataKind = 1;

// The modelling command that triangulates a polygon object in place.
constexpr int kCommandTriangulate = 221;

}  // namespace hostapp
