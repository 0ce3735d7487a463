#pragma once
#include <cmath>
#include <limits>

#include "foundation/Vectors.h"

// The samples of a projected edge from P to Q (screen x, screen y, depth), one per pixel of its
// 2-D length: sample s = 1, 2, 3, ... lies at screen position P + t (Q - P) with t = s / len, for
// as long as s / len <= 1, where len is the 2-D length rounded to a float.
//
// A sample's depth is the camera-space depth of the edge's point that projects there. Along a
// projected line it is 1 / depth that changes linearly, not the depth, so with both ends in front
// of the eye the depth is 1 / ((1 - t) / zP + t / zQ); interpolated linearly instead, it would lie
// behind the edge by far more than the gap between two surfaces on an edge that recedes steeply.
// An end at or behind the eye has no such inverse, and there the depth is interpolated linearly.
//
// An edge projected from a point next to the eye, or through a lens that magnifies enormously,
// can be far longer than the raster is wide, and nearly all its samples then lie off the
// raster. Every coordinate of a sample is monotone in s, so the samples near the raster form
// one run of indexes, which bisection finds without walking the edge. Indexes are doubles, as
// the sampling turns them into doubles anyway: past 2^53 only every second, fourth, ... whole
// number is one, and the others would give the same samples again.
class EdgeSamples {
 public:
  EdgeSamples(const DVector& p, const DVector& q);

  // The index of the last sample; 0 when the edge has none (length 0, or not finite).
  double Last() const { return last_; }
  DVector At(double s) const {
    const double t = s / static_cast<double>(len_);
    const double depth = !perspective_ ? p_.z + t * d_.z : 1.0 / (inverseP_ + t * (inverseQ_ - inverseP_));
    return DVector(p_.x + t * d_.x, p_.y + t * d_.y, depth);
  }

  // The index after s, and the one before it (s above 1), that can give another sample.
  static double Next(double s) {
    return s < kExact ? s + 1.0 : std::nextafter(s, std::numeric_limits<double>::infinity());
  }
  static double Previous(double s) { return s <= kExact ? s - 1.0 : std::nextafter(s, 0.0); }

  // The samples [first, last] that may lie within `margin` pixels of a raster of width x height,
  // once their coordinates are rounded to floats: every sample outside the run lies further
  // off. Empty (first > last) when no sample comes that close.
  struct Window {
    double first = 1.0;
    double last = 0.0;
  };
  Window NearRaster(int width, int height, float margin) const;

  // The first index in [lo, hi] at which test holds, for a test that holds either nowhere in
  // [lo, hi] or at every index from some index on; Next(hi) when it holds nowhere.
  template <typename Test>
  static double FirstWhere(double lo, double hi, Test test) {
    if (lo > hi || !test(hi)) return Next(hi);
    while (lo < hi) {
      double mid = std::floor(lo + 0.5 * (hi - lo));
      if (mid >= hi) mid = lo;  // lo and hi are neighbours
      if (test(mid))
        hi = mid;
      else
        lo = Next(mid);
    }
    return lo;
  }

 private:
  static constexpr double kExact = 9007199254740992.0;  // 2^53: every whole number up to it is a double

  DVector p_, d_;
  // With both depths in front of the eye and different, their inverses.
  bool perspective_ = false;
  double inverseP_ = 0.0, inverseQ_ = 0.0;
  float len_ = 0.0f;
  double last_ = 0.0;
};
