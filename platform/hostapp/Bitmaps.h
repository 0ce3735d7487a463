#pragma once
#include <cstdint>
#include <vector>

#include "host/abi/BitmapServices.h"
#include "host/abi/Handles.h"

// A host bitmap: rows from the top, three bytes (r, g, b) a pixel.
struct HostBitmapData {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

namespace hostapp {
const HostBitmapServices* BitmapFamily();
}  // namespace hostapp
