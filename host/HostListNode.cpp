/*
 * Walks a document's lists through the host's node family. Each call checks the node, the family
 * and the entry before forwarding, and answers null or 0 otherwise.
 */
#include "host/HostListNode.h"

#include "host/HostDocument.h"
#include "host/HostServices.h"
#include "host/abi/NodeServices.h"

namespace {
const HostNodeServices* Family() { return HostServices().nodes; }
}  // namespace

namespace HostListNode {

HostNodeData* Next(const HostNodeData* node) {
  return node && Family() && Family()->Next ? Family()->Next(node) : nullptr;
}

HostNodeData* Parent(const HostNodeData* node) {
  return node && Family() && Family()->Parent ? Family()->Parent(node) : nullptr;
}

HostNodeData* FirstChild(const HostNodeData* node) {
  return node && Family() && Family()->FirstChild ? Family()->FirstChild(node) : nullptr;
}

std::int32_t Type(const HostNodeData* node) {
  return node && Family() && Family()->Type ? Family()->Type(node) : 0;
}

IdPair UniqueId(const HostNodeData* node) {
  // id keeps its default value when the node, family or entry is missing.
  IdPair id;
  if (node && Family() && Family()->UniqueId) Family()->UniqueId(node, &id.lo, &id.hi);
  return id;
}

// Documents are released through HostDocument, not through the node family.
void Free(HostDocumentData* document) { HostDocument::Free(document); }

}  // namespace HostListNode
