#pragma once
#include <cmath>
#include <cstdint>

#include "export/OutOfMemory.h"
#include "foundation/Vectors.h"
#include "lines/BoxGrid.h"

// Finds, among a fixed set of numbered points, those that may lie within a distance of a query
// point, by filing each point in a spatial hash of cells twice that distance wide. It answers a
// superset (the user measures every answer itself), each point at most once, in no particular
// order. Points that are not finite are never answered: they lie within no distance of anything.
class EndPointGrid {
 public:
  // Files points 0..count-1 (pointOf(i) gives point i) for queries within `reach`. False when
  // the grid cannot serve: a reach that is not positive and finite, or no memory. The user then
  // looks at every point itself.
  template <typename PointOf>
  bool Build(std::int32_t count, double reach, PointOf&& pointOf) {
    return Build(count, reach, pointOf, [](std::int32_t) { return true; });
  }

  // The same for the points i of 0..count-1 for which filed(i) holds; the others are never
  // answered.
  template <typename PointOf, typename Filed>
  bool Build(std::int32_t count, double reach, PointOf&& pointOf, Filed&& filed) {
    grid_.Clear();
    usable_ = false;
    if (!(reach > 0.0) || !std::isfinite(reach)) return false;
    reach_ = reach;
    grid_.Reset(2.0 * reach);
    for (std::int32_t i = 0; i < count; ++i) {
      if (!filed(i)) continue;
      const DVector p = pointOf(i);
      if (!Finite(p)) continue;
      grid_.Insert(i, Box{p, p});
    }
    if (IsOutOfMemory()) {
      grid_.Clear();
      return false;
    }
    usable_ = true;
    return true;
  }

  // Calls visit(i) for every filed point that may lie within the reach of p. False, visiting
  // nothing, when the grid cannot answer (not built, or p not finite or too far out for the
  // cells); the user then looks at every point itself.
  template <typename Visit>
  bool ForEachNear(const DVector& p, Visit&& visit) const {
    if (!usable_) return false;
    if (!Finite(p)) return true;  // nothing lies within reach of it
    // Room for the rounding of p ± reach, so that no point within reach falls outside the box.
    const double scale = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
    const double r = reach_ * (1.0 + 1e-9) + 1e-12 * (1.0 + scale);
    const Box box{DVector(p.x - r, p.y - r, p.z - r), DVector(p.x + r, p.y + r, p.z + r)};
    return grid_.ForEachNear(box, visit);
  }

 private:
  static bool Finite(const DVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

  BoxGrid grid_;
  double reach_ = 0.0;
  bool usable_ = false;
};
