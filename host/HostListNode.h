#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "host/abi/Handles.h"

// The walk over a document's lists: objects with their children, tags, materials. Every
// operation given a null node answers null or 0.
namespace HostListNode {

HostNodeData* Next(const HostNodeData* node);
HostNodeData* Parent(const HostNodeData* node);      // null at the top of the hierarchy
HostNodeData* FirstChild(const HostNodeData* node);
std::int32_t Type(const HostNodeData* node);
IdPair UniqueId(const HostNodeData* node);            // (0, 0) for none

// Releases a document the host made for the plug-in (a copy or a polygonized copy).
void Free(HostDocumentData* document);

}  // namespace HostListNode
