/*
 * Evaluates a keyed track at any frame by bisecting its ascending keys for the span that holds the
 * frame and blending those two keys' values; outside the keys the end values hold.
 */
#include "platform/hostapp/AnimationTrack.h"

#include <algorithm>

namespace hostapp {

bool IsVectorTarget(AnimationTarget target) {
  return target != AnimationTarget::kFocus && target != AnimationTarget::kBrightness;
}

std::array<double, 3> AnimationTrack::ValueAt(double frame) const {
  if (keys.empty()) return {};
  if (frame <= keys.front().frame) return keys.front().value;
  if (frame >= keys.back().frame) return keys.back().value;
  // The first key after the frame; the one before it starts the span.
  const auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                     [](double f, const AnimationKey& k) { return f < k.frame; });
  const AnimationKey& a = *(next - 1);
  const AnimationKey& b = *next;
  // Here a.frame ≤ frame < b.frame, so the divisor is positive.
  double t = (frame - a.frame) / (b.frame - a.frame);
  // Eased: t = 0.25 becomes 0.15625.
  if (interpolation == Interpolation::kSmooth) t = t * t * (3.0 - 2.0 * t);
  std::array<double, 3> v{};
  for (int i = 0; i < 3; ++i) v[i] = a.value[i] + (b.value[i] - a.value[i]) * t;
  return v;
}

}  // namespace hostapp
