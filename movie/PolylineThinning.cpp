#include <cmath>

#include "movie/PolylineTools.h"
#include "movie/Twips.h"

namespace {

struct FPoint {
  float x, y, z;
};

FPoint Single(const DVector& v) {
  return FPoint{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// The distance of p from the line through a along d, in single precision. A zero direction
// gives the distance from a itself, so a chord of no length keeps only points close to it.
float ChordDistance(const FPoint& a, const FPoint& d, const FPoint& p) {
  const float px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
  const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  if (dd == 0.0f) return std::sqrt(px * px + py * py + pz * pz);
  const float t = (d.x * px + d.y * py + d.z * pz) / dd;
  const float ox = px - t * d.x, oy = py - t * d.y, oz = pz - t * d.z;
  return std::sqrt(ox * ox + oy * oy + oz * oz);
}

DVector Unit(const DVector& from, const DVector& to) {
  return Normalize(DVector(to.x - from.x, to.y - from.y, to.z - from.z));
}

// A point whose two neighbours lie in nearly the same direction from it.
bool IsSpike(const Polyline& p, std::int32_t i) {
  const DVector a = Unit(p.data[i], p.data[i + 1]);
  const DVector b = Unit(p.data[i], p.data[i - 1]);
  return a.x * b.x + a.y * b.y + a.z * b.z > 0.9;
}

struct ThinningRule {
  float limit;
  bool keepSpikes;
  bool unitChord;  // the chord direction normalised in single precision
};

FPoint ChordDirection(const DVector& from, const DVector& to, bool unit) {
  FPoint d{static_cast<float>(to.x) - static_cast<float>(from.x), static_cast<float>(to.y) - static_cast<float>(from.y),
           static_cast<float>(to.z) - static_cast<float>(from.z)};
  if (!unit) return d;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > 0.0f)) return FPoint{0, 0, 0};
  return FPoint{d.x / length, d.y / length, d.z / length};
}

// From every kept point (the anchor), drops the points up to the farthest s for which every point
// between lies within the limit of the chord anchor-s (and, with keepSpikes, is no spike); s is
// the next anchor. Everything past an anchor is still the input as it came, so the points are
// read where they stand and the kept ones written behind them in one pass, rather than the rest
// of the polyline being moved up after every drop.
void RemoveNearCollinear(Polyline& p, const ThinningRule& rule) {
  const std::int32_t n = p.count;
  if (n < 3) return;
  std::int32_t kept = 1;  // p.data[0, kept) are kept, the last of them the anchor
  std::int32_t r = 0;     // where the anchor stood
  while (r + 2 < n) {
    const FPoint a = Single(p.data[r]);
    std::int32_t next = r + 1;
    for (std::int32_t s = r + 2; s < n; ++s) {
      const FPoint d = ChordDirection(p.data[r], p.data[s], rule.unitChord);
      bool passes = true;
      for (std::int32_t i = r + 1; i < s && passes; ++i)
        passes = ChordDistance(a, d, Single(p.data[i])) <= rule.limit && !(rule.keepSpikes && IsSpike(p, i));
      if (!passes) break;
      next = s;
    }
    p.data[kept++] = p.data[next];
    r = next;
  }
  for (std::int32_t i = r + 1; i < n; ++i) p.data[kept++] = p.data[i];
  for (std::int32_t i = kept; i < n; ++i) p.data[i] = DVector();
  p.count = kept;
}

void ZeroZ(Polyline& p) {
  for (std::int32_t i = 0; i < p.count; ++i) p.data[i].z = 0.0;
}

DVector Mid(const DVector& a, const DVector& b) {
  return DVector((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

double Distance(const DVector& a, const DVector& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void SimplifyPolyline(Polyline& p, std::int32_t) {
  ZeroZ(p);
  RemoveNearCollinear(p, ThinningRule{0.25f, true, false});
  if (IsValidPolyline(p)) return;
  // Neighbours on one twip collapse from the end; the first and the last point keep their place.
  for (std::int32_t r = p.count - 1; r >= 1; --r) {
    if (r >= p.count || !EqualInTwips(p.data[r], p.data[r - 1])) continue;
    if (r == p.count - 1) {
      p.RemoveAt(r - 1);
    } else if (r == 1) {
      p.RemoveAt(1);
    } else {
      p.data[r] = Mid(p.data[r - 1], p.data[r]);
      p.RemoveAt(r - 1);
    }
  }
}

void SmoothPolyline(Polyline& p, std::int32_t closed) {
  const std::int32_t n = p.count;
  if (closed ? n < 5 : n < 3) return;
  const Stack<DVector> before(p);  // neighbours are read as they were
  if (before.count != n) return;
  const std::int32_t first = closed ? 0 : 1;
  const std::int32_t end = closed ? n : n - 1;
  for (std::int32_t i = first; i < end; ++i) {
    const DVector& prev = before.data[(i + n - 1) % n];
    const DVector& point = before.data[i];
    const DVector& next = before.data[(i + 1) % n];
    if (Distance(point, prev) < 2.3 || Distance(point, next) < 2.3)
      p.data[i] = DVector((prev.x + point.x + next.x) / 3, (prev.y + point.y + next.y) / 3,
                          (prev.z + point.z + next.z) / 3);
  }
  ZeroZ(p);
  RemoveNearCollinear(p, ThinningRule{0.5f, false, true});
}
