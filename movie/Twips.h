#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/Vectors.h"
#include "platform/swfkit/FSWFStream.h"

// A point in twips (1/20 pixel), the input of the movie's polygon shapes.
struct IntPoint {
  std::int32_t x = 0, y = 0;
};

// The coordinates a shape may use: what the format's widest signed field holds, so that every
// edge between two of them also fits a 32-bit integer.
constexpr std::int32_t kMaxTwips = FSWFStream::kMaxField;

inline std::int32_t ClampTwips(std::int64_t t) {
  return static_cast<std::int32_t>(t > kMaxTwips ? kMaxTwips : t < -kMaxTwips ? -kMaxTwips : t);
}

// A pixel coordinate in twips: trunc(c * 20), saturated to the range above (far outside any
// picture); not a number gives 0.
inline std::int32_t TwipsFromPixels(double c) {
  const double t = std::trunc(c * 20.0);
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
