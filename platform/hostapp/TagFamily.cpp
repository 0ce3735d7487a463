/*
 * Serves scene tags to plug-ins through two service tables. Each service first casts the node to
 * SceneTag with dynamic_cast, so a node that is no tag answers 0 or null. The plug-in id,
 * selection and material are answered only for a tag of the matching type.
 */
#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/SceneFamilies.h"
#include "platform/hostapp/SceneNode.h"
#include "platform/hostapp/SceneTypes.h"
#include "platform/hostapp/Selections.h"

namespace hostapp {
namespace {

const SceneTag* AsTag(const HostNodeData* node) { return dynamic_cast<const SceneTag*>(node); }

int Data(const HostNodeData* node, HostContainerData* out) {
  const SceneTag* tag = AsTag(node);
  return tag ? CopyContainerOut(tag->data, out) : 0;
}

std::int32_t PluginId(const HostNodeData* node) {
  const SceneTag* tag = AsTag(node);
  return tag && tag->type == kTagPlugin ? tag->pluginId : 0;
}

// The output is cleared first, then each stored polygon index is added; a failed add answers 0
// with the indices added so far left in it.
int Selection(const HostNodeData* node, HostSelectionData* out) {
  const SceneTag* tag = AsTag(node);
  if (!tag || tag->type != kTagSelection || !out) return 0;
  if (!SelectionFamily()->Clear(out)) return 0;
  for (std::int32_t index : tag->polygons) {
    if (!SelectIndex(out, index)) return 0;
  }
  return 1;
}

HostNodeData* Material(const HostNodeData* node) {
  const SceneTag* tag = AsTag(node);
  return tag && tag->type == kTagTexture ? tag->material : nullptr;
}

}  // namespace

const HostTagServices* TagFamily() {
  static const HostTagServices family = {Data, PluginId, Selection};
  return &family;
}

const HostTextureTagServices* TextureTagFamily() {
  static const HostTextureTagServices family = {Material};
  return &family;
}

}  // namespace hostapp
