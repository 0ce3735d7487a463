/*
 * Fills the node service table with functions that read a node's list link, hierarchy, type,
 * identity and name. Each answers null, 0 or an empty identity for a null node.
 */
#include "platform/hostapp/Containers.h"
#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/SceneFamilies.h"
#include "platform/hostapp/SceneObject.h"
#include "platform/hostapp/Strings.h"

namespace hostapp {
namespace {

// dynamic_cast filters out nodes that are not objects, so Parent and FirstChild answer null for
// tags and materials.
const SceneObject* AsObject(const HostNodeData* node) { return dynamic_cast<const SceneObject*>(node); }

HostNodeData* Next(const HostNodeData* node) { return node ? node->next : nullptr; }

HostNodeData* Parent(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  return object ? object->parent : nullptr;
}

HostNodeData* FirstChild(const HostNodeData* node) {
  const SceneObject* object = AsObject(node);
  return object && !object->children.empty() ? object->children.front().get() : nullptr;
}

std::int32_t Type(const HostNodeData* node) { return node ? node->type : 0; }

void UniqueId(const HostNodeData* node, std::int32_t* lo, std::int32_t* hi) {
  // Either out pointer may be null, and a null node reports the identity (0, 0).
  if (lo) *lo = node ? node->idLo : 0;
  if (hi) *hi = node ? node->idHi : 0;
}

int Name(const HostNodeData* node, HostStringData* out) {
  if (!node) return 0;
  return NoThrow([&] { return SetStringText(out, node->name) ? 1 : 0; });
}

}  // namespace

// Hands the copy to the container family's CopyTo and passes on its answer.
int CopyContainerOut(const HostContainerData& from, HostContainerData* out) {
  return ContainerFamily()->CopyTo(&from, out);
}

const HostNodeServices* NodeFamily() {
  static const HostNodeServices family = {Next, Parent, FirstChild, Type, UniqueId, Name};
  return &family;
}

}  // namespace hostapp
