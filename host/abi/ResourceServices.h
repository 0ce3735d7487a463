#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Resource services (table word 15): the plug-in's resource set, read from the res/ folder of
// the plug-in's directory (its string table and its dialog layouts).
struct HostResourceServices {
  // Opens the set under the directory (the folder that holds res/); null when it has no string
  // table or a resource file is malformed (the host says why on its console).
  HostResourceData* (*Open)(const HostFilenameData* directory);
  void (*Close)(HostResourceData* set);  // null does nothing
  // Sets `into` to string `id` of the set; 0, leaving `into` alone, when there is no such string.
  int (*LoadString)(const HostResourceData* set, std::int32_t id, HostStringData* into);
};
