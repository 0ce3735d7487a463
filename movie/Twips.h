#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/Vectors.h"
#include "platform/swfkit/FSWFStream.h"

// A point in twips (1/20 pixel), the input of the movie's polygon shapes.
struct IntPoint {
  std::int32_t x = 0, y = 0;
};

// Twips in one pixel: every pixel size or coordinate reaches the movie through the helpers below.
constexpr std::int32_t kTwipsPerPixel = 20;

// The coordinates a shape may use: what the format's widest signed field holds, so that every
// edge between two of them also fits a 32-bit integer.
constexpr std::int32_t kMaxTwips = FSWFStream::kMaxField;

inline std::int32_t ClampTwips(std::int64_t t) {
  return static_cast<std::int32_t>(t > kMaxTwips ? kMaxTwips : t < -kMaxTwips ? -kMaxTwips : t);
}

// Whole pixels (a movie side, a line width) as twips, held to the 32-bit range; whoever writes
// them decides what fits its field.
constexpr std::int32_t TwipsFromWholePixels(std::int64_t pixels) {
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  if (pixels > kHigh / kTwipsPerPixel) return static_cast<std::int32_t>(kHigh);
  if (pixels < kLow / kTwipsPerPixel) return static_cast<std::int32_t>(kLow);
  return static_cast<std::int32_t>(pixels * kTwipsPerPixel);
}

// The most whole pixels whose twips fit an unsigned field of `bits` bits.
constexpr std::int32_t MaxPixelsInTwipsField(int bits) {
  return static_cast<std::int32_t>(((std::int64_t{1} << bits) - 1) / kTwipsPerPixel);
}

// A pixel coordinate in twips: trunc(c * kTwipsPerPixel), saturated to the range above (far
// outside any picture); not a number gives 0.
inline std::int32_t TwipsFromPixels(double c) {
  const double t = std::trunc(c * kTwipsPerPixel);
  if (!(t == t)) return 0;
  if (t >= kMaxTwips) return kMaxTwips;
  if (t <= -kMaxTwips) return -kMaxTwips;
  return static_cast<std::int32_t>(t);
}

inline IntPoint TwipsFromPixels(const DVector& p) { return IntPoint{TwipsFromPixels(p.x), TwipsFromPixels(p.y)}; }

// Two points fall on the same twip when their truncated x and y agree; z plays no part.
inline bool EqualInTwips(const DVector& a, const DVector& b) {
  const IntPoint ta = TwipsFromPixels(a), tb = TwipsFromPixels(b);
  return ta.x == tb.x && ta.y == tb.y;
}
