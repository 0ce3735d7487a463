#pragma once
#include <cstdint>

// The numbers the host and the plug-in must read alike: node and tag types, the keys of the
// render settings and of the other host records the plug-in reads, the data kind of plug-in
// records and the exporter's two plug-in ids.

// Object types.
constexpr std::int32_t kHostObjectPolygon = 5100;
constexpr std::int32_t kHostObjectLight = 5102;
constexpr std::int32_t kHostObjectCamera = 5103;
constexpr std::int32_t kHostObjectNull = 5104;
constexpr std::int32_t kHostObjectCube = 5110;
constexpr std::int32_t kHostObjectPlane = 5111;
constexpr std::int32_t kHostObjectSphere = 5112;
constexpr std::int32_t kHostObjectCylinder = 5113;
constexpr std::int32_t kHostObjectTorus = 5114;

// Tag types, and the tag data a polygon object carries.
constexpr std::int32_t kHostTagPoints = 5600;    // three floats per point
constexpr std::int32_t kHostTagPolygons = 5604;  // four 32-bit indices a, b, c, d (c == d: triangle)
constexpr std::int32_t kHostTagPhong = 5612;
constexpr std::int32_t kHostTagTexture = 5616;
constexpr std::int32_t kHostTagSelection = 5673;
constexpr std::int32_t kHostTagPlugin = 5691;

// Materials and render settings nodes.
constexpr std::int32_t kHostMaterialStandard = 5703;
constexpr std::int32_t kHostRenderSettingsNode = 5800;

// Material channels.
constexpr std::int32_t kHostChannelColour = 0;
constexpr std::int32_t kHostChannelLuminance = 1;
constexpr std::int32_t kHostChannelSpecular = 8;
constexpr std::int32_t kHostChannelSpecularColour = 9;

// Render settings keys.
constexpr std::int32_t kHostRenderWidth = 5008;
constexpr std::int32_t kHostRenderHeight = 5009;
constexpr std::int32_t kHostRenderFrom = 5017;    // time
constexpr std::int32_t kHostRenderTo = 5018;      // time
constexpr std::int32_t kHostRenderFps = 5020;
constexpr std::int32_t kHostRenderOutput = 5041;  // text: the output file name

// A light object's data.
constexpr std::int32_t kHostLightColour = 90000;      // vector
constexpr std::int32_t kHostLightBrightness = 90001;  // real

// Visibility modes.
constexpr std::int32_t kHostVisibilityShown = 0;
constexpr std::int32_t kHostVisibilityHidden = 1;
constexpr std::int32_t kHostVisibilityAsParent = 2;

// The data kind that plug-in records live in.
constexpr std::int32_t kHostPluginDataKind = 1;

// The exporter's plug-in ids: its export command (and the record of its settings), and its
// line-style tags.
constexpr std::int32_t kHostExporterPluginId = 1008095;
constexpr std::int32_t kHostLineStylePluginId = 1010209;

// The keys of a line-style tag's data.
constexpr std::int32_t kHostLineStyleOutlines = 1000;        // bool
constexpr std::int32_t kHostLineStyleCreases = 1001;         // bool
constexpr std::int32_t kHostLineStyleCreaseAngle = 1002;     // real, radians
constexpr std::int32_t kHostLineStyleLineWidth = 1003;       // int, pixels
constexpr std::int32_t kHostLineStyleMergeCoplanar = 1004;   // bool
constexpr std::int32_t kHostLineStyleLineColour = 1005;      // vector
constexpr std::int32_t kHostLineStyleLineBrightness = 1006;  // real
constexpr std::int32_t kHostLineStyleTransparency = 1007;    // real, 0 to 1

// The modelling command that triangulates a polygon object in place.
constexpr std::int32_t kHostCommandTriangulate = 221;
