#pragma once
#include <cmath>
#include <cstdint>

#include "host/abi/HostTime.h"

// Scene files count time in frames of the document's rate, fractions allowed; the document
// keeps exact seconds.
namespace hostapp {

// Frames with up to six decimals are exact; finer fractions round to a millionth of a frame.
inline HostTime FrameToTime(double frame, std::int32_t fps) {
  const double millionths = std::round(frame * 1e6);
  return HostTime(static_cast<std::int64_t>(millionths), static_cast<std::int64_t>(fps) * 1000000);
}

inline double TimeToFrame(const HostTime& time, std::int32_t fps) {
  const __int128 scaled = static_cast<__int128>(time.Numerator()) * fps;
  if (scaled % time.Denominator() == 0) return static_cast<double>(scaled / time.Denominator());
  return time.Seconds() * fps;
}

// The largest frame number a scene file may give, so that times stay exact.
constexpr double kMaxSceneFrame = 1e9;

}  // namespace hostapp
