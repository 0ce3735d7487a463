#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Turning a float screen coordinate into a pixel column or row. Projected points can be huge or
// not a number; those answer false instead of reaching an out-of-range integer conversion, and
// callers treat them as lying outside the raster.

// trunc(c), toward zero.
inline bool TruncToPixel(double c, std::int32_t& pixel) {
  const double t = std::trunc(c);
  if (!(t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max()))
    return false;
  pixel = static_cast<std::int32_t>(t);
  return true;
}

// trunc(c + 0.5): the nearest pixel for coordinates of at least -0.5; everything from just above
// -1.5 up to just below 0.5 lands on 0.
inline bool RoundToPixel(float c, std::int32_t& pixel) {
  return TruncToPixel(static_cast<double>(c) + 0.5, pixel);
}
