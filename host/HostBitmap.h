#pragma once
#include <cstdint>

#include "host/HostFilename.h"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

struct HostBitmapServices;

// A host bitmap: 24-bit RGB, 8 bits a channel.
class HostBitmap : public HostAllocated {
 public:
  [[nodiscard]] static HostBitmap* Alloc();                // an empty bitmap; null when the host has none
  static void Free(HostBitmap*& bitmap);     // nulls the pointer

  [[nodiscard]] bool Init(std::int32_t width, std::int32_t height, std::int32_t depth);   // depth 24
  std::int32_t Width() const;
  std::int32_t Height() const;
  [[nodiscard]] bool Clear(int r, int g, int b);
  [[nodiscard]] bool SetPixel(std::int32_t x, std::int32_t y, int r, int g, int b);
  // Channel values 0 to 255; false and 0, 0, 0 outside the bitmap.
  [[nodiscard]] bool GetPixel(std::int32_t x, std::int32_t y, std::uint16_t& r, std::uint16_t& g,
                              std::uint16_t& b) const;
  // An uncompressed TIFF with 8-bit RGB or RGBA samples; frame -1 is the first image. Any other
  // file answers false and leaves the bitmap as it was.
  [[nodiscard]] bool Load(const HostFilename& name, std::int32_t frame, int flags);

  HostBitmapData* Handle() const { return handle_; }

 private:
  HostBitmap(const HostBitmapServices* family, HostBitmapData* handle)
      : family_(family), handle_(handle) {}
  ~HostBitmap();
  HostBitmap(const HostBitmap&) = delete;
  HostBitmap& operator=(const HostBitmap&) = delete;
  const HostBitmapServices* family_;   // the family the handle came from
  HostBitmapData* handle_;
};
