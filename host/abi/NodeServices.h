#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Hierarchy node services (table word 16), for every node of a document's lists: objects, tags,
// materials and render settings. A null node answers null or 0.
struct HostNodeServices {
  HostNodeData* (*Next)(const HostNodeData* node);        // the next node of the same list
  HostNodeData* (*Parent)(const HostNodeData* node);      // an object's parent; null at the top
  HostNodeData* (*FirstChild)(const HostNodeData* node);  // an object's first child
  std::int32_t (*Type)(const HostNodeData* node);
  void (*UniqueId)(const HostNodeData* node, std::int32_t* lo, std::int32_t* hi);  // (0, 0) none
  int (*Name)(const HostNodeData* node, HostStringData* out);  // copies the name into out
};
