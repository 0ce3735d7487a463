/*
 * Builds and looks after the flat-shading records made from host materials. Create allocates a
 * record with a fresh selection and fills it through FromMaterial, which resets everything to
 * defaults and then reads each enabled channel. A channel's colour is its vector scaled by its
 * brightness. RestrictToSelection narrows a record to one polygon selection, and AppliesToPolygon
 * then answers per polygon. The two free functions walk an object's tags: one finds the texture
 * tag that covers all polygons, and one finds a named selection tag, reading the name from the tag
 * data or from the node depending on the host version.
 */
#include "bsp/MaterialInfo.h"

#include <algorithm>

#include "export/OutOfMemory.h"
#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "host/HostServices.h"
#include "host/HostTag.h"

namespace {

constexpr std::int32_t kChannelColourKey = 1000;
constexpr std::int32_t kChannelBrightnessKey = 1001;
constexpr std::int32_t kMaterialSpecularWidthKey = 1016;
constexpr std::int32_t kMaterialSpecularStrengthKey = 1017;
constexpr std::int32_t kSelectionNameKey = 1000;
// Hosts before this version name their selection tags in the tag's data, not the node.
constexpr std::intptr_t kHostVersionNodeNames = 7800;

// A colour channel's vector times its brightness, each product as a float.
FVector ChannelColour(const HostContainer& data) {
  // Keys that are missing read as 0, so a channel without a brightness value gives black.
  const double brightness = data.ReadFloat(kChannelBrightnessKey, 0.0);
  const DVector v = data.ReadVector(kChannelColourKey, DVector());
  return FVector(static_cast<float>(v.x * brightness), static_cast<float>(v.y * brightness),
                 static_cast<float>(v.z * brightness));
}

// For example, 1.2 gives 1 and -0.3 gives 0. NaN also gives 0, because std::max returns its first
// argument when the comparison fails.
float Clamp01(float c) { return std::min(1.0f, std::max(0.0f, c)); }

}  // namespace

MaterialInfo::MaterialInfo() : polygons(HostSelection::Alloc()) {}

MaterialInfo* MaterialInfo::Create(const HostNodeData* material) {
  MaterialInfo* record = new MaterialInfo;
  // Without its record the object would take another material's colour, or the default grey.
  if (!record) SetOutOfMemory();
  if (record && material) record->FromMaterial(material);
  return record;
}

void MaterialInfo::Release(MaterialInfo*& record) {
  if (!record) return;
  HostSelection::Free(record->polygons);
  delete record;
  record = nullptr;
}

// The selection is freed and a fresh one is allocated, rather than cleared, so a record whose
// selection was null gets another one from Alloc.
void MaterialInfo::SetDefaults() {
  colour = FVector(0.5f, 0.5f, 0.5f);
  luminance = FVector();
  luminanceOn = 0;
  specularOn = 0;
  specularWidth = 0.5f;
  specularStrength = 0.5f;
  specularColorOn = 0;
  specularColor = FVector();
  HostSelection::Free(polygons);
  polygons = HostSelection::Alloc();
  allPolygons = 1;
}

void MaterialInfo::FromMaterial(const HostNodeData* material) {
  SetDefaults();
  // present yields the channel only when it is enabled, so a disabled channel leaves that field at
  // its default.
  auto present = [material](std::int32_t id) {
    return HostMaterial::ChannelEnabled(material, id) ? HostMaterial::Channel(material, id)
                                                       : nullptr;
  };
  if (const HostChannelData* c = present(kHostChannelColour)) {
    SetColor(HostMaterial::ChannelData(c));
  }
  if (const HostChannelData* c = present(kHostChannelLuminance)) {
    SetLuminance(HostMaterial::ChannelData(c));
  }
  // Specular width and strength come from the material's own data, not from a channel, which is
  // why this test differs from the others.
  if (HostMaterial::ChannelEnabled(material, kHostChannelSpecular)) {
    SetSpecular(HostMaterial::Data(material), 1);
  }
  if (const HostChannelData* c = present(kHostChannelSpecularColour)) {
    SetSpecularColor(HostMaterial::ChannelData(c), 1);
  }
}

void MaterialInfo::SetColor(const HostContainer& channelData) { colour = ChannelColour(channelData); }

void MaterialInfo::SetLuminance(const HostContainer& channelData) {
  luminance = ChannelColour(channelData);
  luminanceOn = 1;
}

void MaterialInfo::SetSpecular(const HostContainer& materialData, std::int32_t flag) {
  specularOn = flag;
  // Missing keys read as 0 here, not as the 0.5 that SetDefaults gives.
  specularWidth = static_cast<float>(materialData.ReadFloat(kMaterialSpecularWidthKey, 0.0));
  specularStrength = static_cast<float>(materialData.ReadFloat(kMaterialSpecularStrengthKey, 0.0));
}

void MaterialInfo::SetSpecularColor(const HostContainer& channelData, std::int32_t flag) {
  specularColorOn = flag;
  specularColor = ChannelColour(channelData);
}

void MaterialInfo::RestrictToSelection(const HostSelection& selection) {
  // A copy the set had no room for would give the material to the wrong polygons.
  if (polygons && !selection.CopyTo(*polygons)) SetOutOfMemory();
  allPolygons = 0;
}

std::int32_t MaterialInfo::AppliesToPolygon(std::int32_t index) const {
  if (allPolygons) return 1;
  // A restricted record whose selection is null applies to no polygon at all.
  return polygons && polygons->IsSelected(index) ? 1 : 0;
}

FVector MaterialInfo::ColourPlusLuminance() const {
  return FVector(Clamp01(colour.x + luminance.x), Clamp01(colour.y + luminance.y),
                 Clamp01(colour.z + luminance.z));
}

HostNodeData* FindUnrestrictedTextureTag(const HostNodeData* object) {
  // The walk goes up through the parents. Within each object the last unrestricted texture tag
  // wins, and the first object that has one ends the search.
  for (; object; object = HostListNode::Parent(object)) {
    HostNodeData* candidate = nullptr;
    for (HostNodeData* tag = HostObject::FirstTag(object); tag; tag = HostListNode::Next(tag)) {
      if (HostListNode::Type(tag) != kHostTagTexture) continue;
      // An empty restriction name means the tag covers every polygon.
      if (HostTag::Data(tag).ReadText(kTextureRestrictionKey).IsEmpty()) candidate = tag;
    }
    if (candidate) return candidate;
  }
  return nullptr;
}

HostNodeData* FindSelectionTag(const HostNodeData* object, const HostString& name) {
  const bool namedInData = HostServices().version < kHostVersionNodeNames;
  for (HostNodeData* tag = HostObject::FirstTag(object); tag; tag = HostListNode::Next(tag)) {
    if (HostListNode::Type(tag) != kHostTagSelection) continue;
    const HostString tagName =
        namedInData ? HostTag::Data(tag).ReadText(kSelectionNameKey) : HostObjectName(tag);
    // The first matching tag in tag order is the one returned.
    if (tagName.Equals(name)) return tag;
  }
  return nullptr;
}
