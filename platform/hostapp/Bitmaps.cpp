/*
 * Serves host bitmaps through a table of plain functions over HostBitmapData. A bitmap starts
 * empty and gets its size and black pixels from Init (24-bit only, within side and pixel limits)
 * or its pixels from a TIFF through Load. It is then read and written one pixel at a time.
 * Services that answer a number answer 0 when given a null bitmap or a coordinate outside it.
 */
#include "platform/hostapp/Bitmaps.h"

#include <algorithm>

#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/TiffReader.h"

namespace hostapp {
namespace {

// Larger bitmaps are refused rather than allocated.
constexpr std::int32_t kMaxSide = 32768;
// 2^26 = 67,108,864 pixels, 192 MiB of rgb bytes; a full 32768 × 32768 bitmap would be 16 times
// that and is refused.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// 300 gives 255, -4 gives 0.
std::uint8_t Channel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

bool Inside(const HostBitmapData* b, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < b->width && y < b->height;
}

// Computed in size_t so y × width cannot overflow int: x = 2, y = 1, width 4 gives byte 18.
std::size_t PixelAt(const HostBitmapData* b, std::int32_t x, std::int32_t y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(b->width) +
          static_cast<std::size_t>(x)) * 3;
}

HostBitmapData* AllocService() { return NewHandleObject<HostBitmapData>(); }

void FreeService(HostBitmapData* b) { delete b; }

int InitService(HostBitmapData* b, std::int32_t width, std::int32_t height, std::int32_t depth) {
  if (!b) return 0;
  // Cleared first, so a refused or failed Init leaves an empty 0 × 0 bitmap, not the old one.
  b->width = b->height = 0;
  b->rgb.clear();
  b->rgb.shrink_to_fit();
  if (depth != 24 || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      std::int64_t{width} * height > kMaxPixels) {
    return 0;
  }
  return NoThrow([&] {
    b->rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    b->width = width;
    b->height = height;
    return 1;
  });
}

std::int32_t WidthService(const HostBitmapData* b) { return b ? b->width : 0; }

std::int32_t HeightService(const HostBitmapData* b) { return b ? b->height : 0; }

int ClearService(HostBitmapData* b, int r, int g, int bl) {
  if (!b) return 0;
  const std::uint8_t rgb[3] = {Channel(r), Channel(g), Channel(bl)};
  for (std::size_t i = 0; i < b->rgb.size(); i += 3) std::copy(rgb, rgb + 3, &b->rgb[i]);
  return 1;
}

int SetPixelService(HostBitmapData* b, std::int32_t x, std::int32_t y, int r, int g, int bl) {
  if (!b || !Inside(b, x, y)) return 0;
  std::uint8_t* p = &b->rgb[PixelAt(b, x, y)];
  p[0] = Channel(r);
  p[1] = Channel(g);
  p[2] = Channel(bl);
  return 1;
}

int GetPixelService(const HostBitmapData* b, std::int32_t x, std::int32_t y, std::uint16_t* r,
                    std::uint16_t* g, std::uint16_t* bl) {
  const bool inside = b && Inside(b, x, y);
  const std::uint8_t* p = inside ? &b->rgb[PixelAt(b, x, y)] : nullptr;
  if (r) *r = p ? p[0] : 0;
  if (g) *g = p ? p[1] : 0;
  if (bl) *bl = p ? p[2] : 0;
  return inside ? 1 : 0;
}

int LoadService(HostBitmapData* b, const HostFilenameData* name, std::int32_t frame, int) {
  // Only frame -1 or 0 is taken; the last argument is ignored.
  if (!b || !name || (frame != -1 && frame != 0)) return 0;
  return NoThrow([&] {
    RgbImage image;
    // A failed read leaves the bitmap as it was.
    if (!ReadTiff(FilenamePath(name), image)) return 0;
    b->width = image.width;
    b->height = image.height;
    b->rgb = std::move(image.rgb);
    return 1;
  });
}

}  // namespace

const HostBitmapServices* BitmapFamily() {
  static const HostBitmapServices family = {
      AllocService, FreeService,     InitService,     WidthService, HeightService,
      ClearService, SetPixelService, GetPixelService, LoadService,
  };
  return &family;
}

}  // namespace hostapp
