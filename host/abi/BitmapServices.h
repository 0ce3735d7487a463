#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Bitmap family (table word 6): 24-bit RGB images, 8 bits a channel, pixels addressed (x, y) from
// the top-left corner. Every operation given a null handle does nothing and answers 0.
struct HostBitmapServices {
  HostBitmapData* (*Alloc)();                                // an empty 0 x 0 bitmap; null on failure
  void (*Free)(HostBitmapData* bitmap);
  // Makes the bitmap width x height at the given depth (24 only), black. Answers 0 for another
  // depth, a size below 1 or too large, or no memory; the bitmap is then empty.
  int (*Init)(HostBitmapData* bitmap, std::int32_t width, std::int32_t height, std::int32_t depth);
  std::int32_t (*Width)(const HostBitmapData* bitmap);
  std::int32_t (*Height)(const HostBitmapData* bitmap);
  int (*Clear)(HostBitmapData* bitmap, int r, int g, int b);   // channels 0 to 255, clamped
  int (*SetPixel)(HostBitmapData* bitmap, std::int32_t x, std::int32_t y, int r, int g, int b);
  // Channel values 0 to 255 in 16-bit words; 0 and all zero outside the bitmap.
  int (*GetPixel)(const HostBitmapData* bitmap, std::int32_t x, std::int32_t y, std::uint16_t* r,
                  std::uint16_t* g, std::uint16_t* b);
  // Loads an image file (an uncompressed TIFF with 8-bit RGB or RGBA samples); frame -1 is the
  // first image. Answers 0 for any other file, and the bitmap then stays as it was.
  int (*Load)(HostBitmapData* bitmap, const HostFilenameData* name, std::int32_t frame, int flags);
};
