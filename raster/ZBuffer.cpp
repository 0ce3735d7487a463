#include "raster/ZBuffer.h"

#include <bit>
#include <cmath>
#include <limits>

#include "export/OutOfMemory.h"
#include "host/HostBitmap.h"
#include "host/HostGeneral.h"
#include "raster/PixelCoordinate.h"

static_assert(std::bit_cast<std::uint32_t>(ZBuffer::kClearDepth) == 0x5EF9CCD9u);

namespace {

constexpr int kBitsPerPixel = 24;

// A raster that lacks an array or its bitmap would lose the export's every frame.
std::int32_t NoMemory() {
  SetOutOfMemory();
  return 0;
}

}  // namespace

ZBuffer::ZBuffer() : colour(HostBitmap::Alloc()) {
  HostNewIdPair(&background.lo, &background.hi);
}

ZBuffer::~ZBuffer() {
  ReleaseArrays();
  HostBitmap::Free(colour);
}

void ZBuffer::ReleaseArrays() {
  HostFreeAndNull(depth);
  HostFreeAndNull(ids);
}

std::int32_t ZBuffer::Init(std::int32_t w, std::int32_t h) {
  ReleaseArrays();
  width = w;
  height = h;
  // Pixel indexes are 32-bit, so the pixel count must fit one.
  if (w <= 0 || h <= 0 ||
      static_cast<std::int64_t>(w) * h > std::numeric_limits<std::int32_t>::max())
    return 0;
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  depth = static_cast<float*>(HostAlloc(pixels * sizeof(float)));
  if (!depth) return NoMemory();
  ids = static_cast<IdPair*>(HostAlloc(pixels * sizeof(IdPair)));
  if (!ids) return NoMemory();
  // The host gave no bitmap when the raster was made, or cannot size it.
  if (!colour || !colour->Init(w, h, kBitsPerPixel)) return NoMemory();
  return 1;
}

void ZBuffer::Clear() {
  if (depth && ids) {
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    for (std::int64_t i = 0; i < pixels; ++i) {
      depth[i] = kClearDepth;
      ids[i] = background;
    }
  }
  if (colour) (void)colour->Clear(255, 255, 255);  // false only for a bitmap Init did not size
}

std::int64_t ZBuffer::IndexAt(float x, float y) const {
  std::int32_t px, py;
  if (!RoundToPixel(x, px) || !RoundToPixel(y, py)) return -1;
  return IndexOf(px, py);
}

float ZBuffer::DepthAt(float x, float y) const {
  const std::int64_t index = IndexAt(x, y);
  return index < 0 ? 0.0f : depth[index];
}

std::int32_t ZBuffer::IsVisible(float x, float y, float z) const {
  // The pixel itself first, then its four edge neighbours, then the four corners.
  static constexpr float kOffsets[9][2] = {{0, 0},  {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                           {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& d : kOffsets)
    if (z <= DepthAt(x + d[0], y + d[1])) return 1;
  return 0;
}

void ZBuffer::SetId(float x, float y, IdPair id) {
  const std::int64_t index = IndexAt(x, y);
  if (index >= 0) ids[index] = id;
}

IdPair ZBuffer::IdAt(float x, float y) const {
  const std::int64_t index = IndexAt(x, y);
  return index < 0 ? background : ids[index];
}

std::int32_t ZBuffer::IdEquals(float x, float y, IdPair id) const {
  const std::int64_t index = IndexAt(x, y);
  return index >= 0 && IdPair::Equals(ids[index], id) ? 1 : 0;
}
