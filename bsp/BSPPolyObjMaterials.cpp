/*
 * Builds the object's material list and picks each polygon's material from it. The first record
 * comes from the standard material of the unrestricted texture tag, or else is made without a
 * material. Each texture tag whose restriction names a selection tag then adds a record tied to
 * that selection. Lookup scans from the end, so a later restricted material wins over earlier
 * ones.
 */
#include "bsp/BSPPolyObj.h"
#include "export/OutOfMemory.h"
#include "host/HostGeneral.h"
#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "host/HostTag.h"
#include "host/HostTextureTag.h"

namespace {

// Appends the record, or frees it when the list cannot take it; a null record adds nothing.
void Append(Stack<MaterialInfo*>& list, MaterialInfo* record) {
  if (!record) return;
  const std::int32_t before = list.count;
  list.Push(record);
  // Push leaves the count unchanged when the stack cannot grow, which is how a failed append is
  // detected.
  if (list.count == before) MaterialInfo::Release(record);
}

}  // namespace

void BSPPolyObj::CollectMaterials() {
  const HostNodeData* tag = FindUnrestrictedTextureTag(hostObject);
  const HostNodeData* material = HostTextureTag::Material(tag);
  if (material && HostListNode::Type(material) == kHostMaterialStandard) {
    Append(materials, MaterialInfo::Create(material));
  }
  if (materials.count == 0) Append(materials, MaterialInfo::Create(nullptr));

  for (const HostNodeData* t = HostObject::FirstTag(hostObject); t; t = HostListNode::Next(t)) {
    if (HostListNode::Type(t) != kHostTagTexture) continue;
    const HostString restriction = HostTag::Data(t).ReadText(kTextureRestrictionKey);
    if (restriction.IsEmpty()) continue;
    const HostNodeData* selectionTag = FindSelectionTag(hostObject, restriction);
    if (!selectionTag) continue;
    const HostNodeData* restricted = HostTextureTag::Material(t);
    if (!restricted) {
      HostConsolePrint("mat==NULL");
      continue;
    }
    if (HostListNode::Type(restricted) != kHostMaterialStandard) {
      HostConsolePrint("mat!=Mmaterial");
      continue;
    }
    MaterialInfo* record = MaterialInfo::Create(restricted);
    if (!record) continue;
    // The selection's indices go straight into the record's own selection; a record that has
    // none applies to no polygon.
    if (record->polygons && !HostTag::Selection(selectionTag, *record->polygons)) SetOutOfMemory();
    record->SetAllPolygons(0);
    Append(materials, record);
  }
}

MaterialInfo* BSPPolyObj::MaterialForPolygon(std::int32_t polygonIndex) const {
  // Returns null only when no record applies; the caller then colours the polygon mid grey.
  for (std::int32_t k = materials.count; k-- > 0;) {
    if (materials.data[k]->AppliesToPolygon(polygonIndex)) return materials.data[k];
  }
  return nullptr;
}
