#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "host/HostContainer.h"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

class HostSelection;

// Texture tag data: the name of the polygon selection the tag is restricted to, empty for all.
constexpr std::int32_t kTextureRestrictionKey = 1006;

// The flat-shading record made from one host material, valid for all polygons of an object or
// only for those of one polygon selection. The record owns its selection; the list that holds
// the record frees the selection and then the record (Release).
struct MaterialInfo : HostAllocated {
  FVector colour{0.5f, 0.5f, 0.5f};
  FVector luminance;
  std::int32_t luminanceOn = 0;
  std::int32_t specularOn = 0;
  float specularWidth = 0.5f;
  float specularStrength = 0.5f;
  std::int32_t specularColorOn = 0;
  FVector specularColor;
  HostSelection* polygons = nullptr;  // null when the host had no selection to give
  std::int32_t allPolygons = 1;

  // The defaults with a new empty selection.
  MaterialInfo();
  MaterialInfo(const MaterialInfo&) = delete;
  MaterialInfo& operator=(const MaterialInfo&) = delete;

  // A new record from the material's enabled channels; null when it cannot be allocated.
  static MaterialInfo* Create(const HostNodeData* material);
  // Frees the record's selection, then the record, and nulls the pointer.
  static void Release(MaterialInfo*& record);

  // The defaults, then the material's enabled channels.
  void FromMaterial(const HostNodeData* material);
  // Every field to its default, with a new empty selection in place of the old one.
  void SetDefaults();
  void SetColor(const HostContainer& channelData);
  void SetLuminance(const HostContainer& channelData);
  void SetSpecular(const HostContainer& materialData, std::int32_t flag);
  void SetSpecularColor(const HostContainer& channelData, std::int32_t flag);
  void SetAllPolygons(std::int32_t flag) { allPolygons = flag; }
  // Copies the selection into the record's own and restricts the record to it.
  void RestrictToSelection(const HostSelection& selection);
  std::int32_t AppliesToPolygon(std::int32_t index) const;
  // Colour plus luminance, each channel clamped to 0..1.
  FVector ColourPlusLuminance() const;
};

// The texture tag that gives the object its material for all polygons: the last unrestricted one
// of the nearest object up the hierarchy that has any; null for none.
HostNodeData* FindUnrestrictedTextureTag(const HostNodeData* object);
// The object's own polygon-selection tag of that name; null for none.
HostNodeData* FindSelectionTag(const HostNodeData* object, const HostString& name);
