#include "bsp/MaterialInfo.h"

#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "host/HostServices.h"
#include "host/HostString.h"
#include "host/HostTag.h"

namespace {

constexpr std::int32_t kChannelColourKey = 1000;
constexpr std::int32_t kChannelBrightnessKey = 1001;
constexpr std::int32_t kSpecularWidthKey = 1016;
constexpr std::int32_t kSpecularStrengthKey = 1017;
constexpr std::int32_t kTextureRestrictionKey = 1006;
constexpr std::int32_t kSelectionNameKey = 1000;
// From this host version on a selection tag's name is its node name.
constexpr std::intptr_t kNodeNamedSelectionsVersion = 7800;

// A colour-like channel: its vector times its brightness, each product a float.
FVector ChannelColour(const HostContainer& data) {
  const float brightness = static_cast<float>(data.ReadFloat(kChannelBrightnessKey, 0.0));
  const FVector c = data.ReadFVector(kChannelColourKey);
  return FVector(c.x * brightness, c.y * brightness, c.z * brightness);
}

}  // namespace

MaterialInfo::MaterialInfo() { polygons = HostSelection::Alloc(); }

MaterialInfo* MaterialInfo::Create(const HostNodeData* material) {
  auto* record = new MaterialInfo;
  if (record) record->FromMaterial(material);
  return record;
}

void MaterialInfo::Release(MaterialInfo*& record) {
  if (!record) return;
  HostSelection::Free(record->polygons);
  delete record;
  record = nullptr;
}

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
  using namespace HostMaterial;
  if (ChannelEnabled(material, kHostChannelColour))
    if (const HostChannelData* channel = Channel(material, kHostChannelColour))
      SetColor(ChannelData(channel));
  if (ChannelEnabled(material, kHostChannelLuminance))
    if (const HostChannelData* channel = Channel(material, kHostChannelLuminance))
      SetLuminance(ChannelData(channel));
  if (ChannelEnabled(material, kHostChannelSpecular)) SetSpecular(Data(material), 1);
  if (ChannelEnabled(material, kHostChannelSpecularColour))
    if (const HostChannelData* channel = Channel(material, kHostChannelSpecularColour))
      SetSpecularColor(ChannelData(channel), 1);
}

void MaterialInfo::SetColor(const HostContainer& channelData) { colour = ChannelColour(channelData); }

void MaterialInfo::SetLuminance(const HostContainer& channelData) {
  luminance = ChannelColour(channelData);
  luminanceOn = 1;
}

void MaterialInfo::SetSpecular(const HostContainer& materialData, std::int32_t flag) {
  specularOn = flag;
  specularWidth = static_cast<float>(materialData.ReadFloat(kSpecularWidthKey, 0.0));
  specularStrength = static_cast<float>(materialData.ReadFloat(kSpecularStrengthKey, 0.0));
}

void MaterialInfo::SetSpecularColor(const HostContainer& channelData, std::int32_t flag) {
  specularColorOn = flag;
  specularColor = ChannelColour(channelData);
}

void MaterialInfo::RestrictToSelection(const HostSelection& selection) {
  if (polygons) selection.CopyTo(*polygons);
  allPolygons = 0;
}

std::int32_t MaterialInfo::AppliesToPolygon(std::int32_t index) const {
  if (allPolygons) return 1;
  return polygons && polygons->IsSelected(index) ? 1 : 0;
}

FVector MaterialInfo::ColourPlusLuminance() const {
  auto clamp = [](float c) { return c > 1.0f ? 1.0f : (c < 0.0f ? 0.0f : c); };
  return FVector(clamp(colour.x + luminance.x), clamp(colour.y + luminance.y),
                 clamp(colour.z + luminance.z));
}

HostNodeData* FindUnrestrictedTextureTag(const HostNodeData* object) {
  for (const HostNodeData* o = object; o; o = HostListNode::Parent(o)) {
    HostNodeData* candidate = nullptr;
    for (HostNodeData* tag = HostObject::FirstTag(o); tag; tag = HostListNode::Next(tag))
      if (HostListNode::Type(tag) == kHostTagTexture &&
          HostTag::Data(tag).ReadText(kTextureRestrictionKey).Length() == 0)
        candidate = tag;
    if (candidate) return candidate;
  }
  return nullptr;
}

HostNodeData* FindSelectionTag(const HostNodeData* object, const HostString& name) {
  const bool byNodeName = HostServices().version >= kNodeNamedSelectionsVersion;
  for (HostNodeData* tag = HostObject::FirstTag(object); tag; tag = HostListNode::Next(tag)) {
    if (HostListNode::Type(tag) != kHostTagSelection) continue;
    const HostString tagName =
        byNodeName ? HostObjectName(tag) : HostTag::Data(tag).ReadText(kSelectionNameKey);
    if (tagName.Equals(name)) return tag;
  }
  return nullptr;
}
