#pragma once
#include "host/abi/Handles.h"

// A material channel, as the material family hands it out.
struct HostChannelData;

// Material channel services (table word 8).
struct HostChannelServices {
  // Copies the channel's data (colour vector 1000, brightness 1001) into `out`; 0 for a null
  // channel or an `out` that takes no writes.
  int (*Data)(const HostChannelData* channel, HostContainerData* out);
};
