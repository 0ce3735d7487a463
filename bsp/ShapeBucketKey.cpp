/*
 * Decides whether two bucket keys share a style, ignoring the source object, so that equal styles
 * land in one bucket.
 */
#include "bsp/ShapeBucketKey.h"

namespace {
bool SameColour(const RGBA& p, const RGBA& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
}  // namespace

bool ShapeBucketKey::SameStyle(const ShapeBucketKey& other) const {
  // Widths compare exactly, so widths one twip apart give separate buckets.
  return kind == other.kind && SameColour(fillColour, other.fillColour) &&
         SameColour(lineColour, other.lineColour) && lineWidth == other.lineWidth;
}
