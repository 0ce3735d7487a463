#include "raster/EdgeSamples.h"

#include <algorithm>

EdgeSamples::EdgeSamples(const DVector& p, const DVector& q)
    : p_(p), d_(Minus(q, p)) {
  // Equal depths stay exactly as they are.
  perspective_ = p.z > 0.0 && q.z > 0.0 && p.z != q.z && std::isfinite(p.z) && std::isfinite(q.z);
  if (perspective_) inverseP_ = 1.0 / p.z, inverseQ_ = 1.0 / q.z;
  len_ = static_cast<float>(std::sqrt(d_.x * d_.x + d_.y * d_.y));
  if (!(len_ > 0.0f) || !std::isfinite(len_)) return;
  // Every whole number up to len passes the test s / len <= 1; past it, the rounding of the
  // quotient lets at most a few more through.
  double last = std::floor(static_cast<double>(len_));
  while (Next(last) / static_cast<double>(len_) <= 1.0) last = Next(last);
  last_ = last;
}

EdgeSamples::Window EdgeSamples::NearRaster(int width, int height, float margin) const {
  Window window;
  window.last = last_;
  if (last_ < 1.0) return window;
  const float bounds[4] = {-margin, static_cast<float>(width) + margin, -margin,
                           static_cast<float>(height) + margin};
  // Whether sample s lies beyond the raster on one side (0 left, 1 right, 2 above, 3 below).
  // Each holds on a run at the start of the edge, on a run at its end, or nowhere, and a
  // coordinate that is not a number lies beyond no side.
  auto beyond = [&](int side, double s) {
    const DVector a = At(s);
    const float c = static_cast<float>(side < 2 ? a.x : a.y);
    return side % 2 == 0 ? c < bounds[side] : c > bounds[side];
  };
  for (int side = 0; side < 4; ++side) {
    const bool atFirst = beyond(side, 1.0), atLast = beyond(side, last_);
    if (atFirst && atLast) return Window{1.0, 0.0};
    if (atFirst) {
      window.first = std::max(window.first, FirstWhere(1.0, last_, [&](double s) {
                                return !beyond(side, s);
                              }));
    } else if (atLast) {
      // At least 2, as sample 1 lies within the bounds.
      const double out = FirstWhere(1.0, last_, [&](double s) { return beyond(side, s); });
      window.last = std::min(window.last, Previous(out));
    }
  }
  return window;
}
