#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "host/HostBitmap.h"

// The depth raster of the cartoon render styles: per pixel of the movie the camera-space depth
// of the nearest surface drawn so far, the identity of the object it belongs to, and its shaded
// colour (a 24-bit host bitmap). Pixel (x, y) has x to the right and y downwards; the arrays are
// row-major, element x + y * width. Owned by the frame converter for a whole export: sized once,
// cleared at the start of every frame. Worker thread only.
//
// Integer arguments address a pixel directly; float coordinates are rounded as trunc(c + 0.5).
// Writes outside the raster are ignored; reads outside answer depth 0, the background identity,
// or "not equal".
class ZBuffer {
 public:
  // The depth of an empty pixel: the float nearest 9.0e18 (bit pattern 0x5EF9CCD9).
  static constexpr float kClearDepth = 9.0e18f;
  // A colour channel c becomes the byte trunc(c * 255.99).
  static constexpr double kColourScale = 255.99;

  std::int32_t width = 0;
  std::int32_t height = 0;
  float* depth = nullptr;
  HostBitmap* colour = nullptr;   // null when the host had none
  IdPair* ids = nullptr;
  // Stands for "no object": a fresh host identity that no scene object carries.
  IdPair background;

  // No arrays yet; a new host bitmap and a fresh background identity.
  ZBuffer();
  ~ZBuffer();
  ZBuffer(const ZBuffer&) = delete;
  ZBuffer& operator=(const ZBuffer&) = delete;

  // Sizes the raster: depth and identity arrays of width * height, the bitmap at 24 bits.
  // Answers 0 when the size is 0 or below or too large to address, and, raising the
  // out-of-memory flag, when either array or the bitmap cannot be allocated.
  std::int32_t Init(std::int32_t width, std::int32_t height);

  // Every depth to the clear depth, every identity to the background, the bitmap to white.
  void Clear();

  // Depth pass: a sample in front of the eye (z > 0) and not behind the stored depth replaces
  // depth and identity; at equal depth the later sample wins.
  void PlotDepth(std::int32_t x, std::int32_t y, float z, IdPair id) {
    const std::int64_t index = IndexOf(x, y);
    if (index >= 0) PlotDepthAt(index, z, id);
  }
  // PlotDepth at the array index of a pixel inside the raster. Without a branch on the depth
  // test, which depends on the data: a refused sample stores the pixel's own depth and identity
  // again.
  void PlotDepthAt(std::int64_t index, float z, IdPair id) {
    const float stored = depth[index];
    const bool front = (z > 0.0f) & (z <= stored);
    depth[index] = front ? z : stored;
    IdPair& owner = ids[index];
    owner.lo = front ? id.lo : owner.lo;
    owner.hi = front ? id.hi : owner.hi;
  }
  // Colour pass: the same test without writing the depth, so only the front surface is
  // coloured; sets the bitmap pixel and the identity.
  void PlotColour(std::int32_t x, std::int32_t y, float z, const FVector& c, IdPair id) {
    const std::int64_t index = IndexOf(x, y);
    if (!AcceptsSample(index, z)) return;
    // Inside the raster (IndexOf said so), which the bitmap matches.
    if (colour) (void)colour->SetPixel(x, y, ChannelByte(c.x), ChannelByte(c.y), ChannelByte(c.z));
    ids[index] = id;
  }

  float DepthAt(float x, float y) const;
  // 1 when z is not behind the stored depth at the rounded pixel or at any of its eight
  // neighbours, else 0.
  std::int32_t IsVisible(float x, float y, float z) const;
  void SetId(float x, float y, IdPair id);
  IdPair IdAt(float x, float y) const;
  // 0 outside; else IdPair::Equals of the pixel's identity and id.
  std::int32_t IdEquals(float x, float y, IdPair id) const;

 private:
  // The array index of pixel (x, y), or -1 when it lies outside or the raster has no arrays.
  std::int64_t IndexOf(std::int32_t x, std::int32_t y) const {
    if (!depth || !ids || x < 0 || y < 0 || x >= width || y >= height) return -1;
    return x + static_cast<std::int64_t>(y) * width;
  }
  std::int64_t IndexAt(float x, float y) const;
  // A shaded channel as a bitmap byte. The shading rules keep channels in 0..1; anything else
  // (including not a number) is held to the byte range rather than wrapped.
  static int ChannelByte(float c) {
    const double scaled = static_cast<double>(c) * kColourScale;
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return static_cast<int>(scaled);
  }
  bool AcceptsSample(std::int64_t index, float z) const {
    return index >= 0 && z > 0.0f && z <= depth[index];
  }
  void ReleaseArrays();
};
