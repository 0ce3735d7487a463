#pragma once
#include <cstdint>

#include "platform/swfkit/FSWFStream.h"

// The format's RECT, in twips.
struct FRect {
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;

  // A 5-bit width, then xmin, xmax, ymin, ymax in that many bits (at least minBits), padded to
  // the byte.
  void Write(FSWFStream& out, int minBits = 0) const {
    const std::int32_t v[4] = {xmin, xmax, ymin, ymax};
    out.WriteSignedGroup(v, 4, minBits);
    out.Align();
  }
};
