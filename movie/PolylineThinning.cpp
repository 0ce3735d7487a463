#include <algorithm>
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

// A point whose two neighbours lie in nearly the same direction from it.
bool IsSpike(const Polyline& p, std::int32_t i) {
  const DVector a = Normalize(Minus(p.data[i + 1], p.data[i]));
  const DVector b = Normalize(Minus(p.data[i - 1], p.data[i]));
  return Dot(a, b) > 0.9;
}

struct ThinningRule {
  float limit;
  bool keepSpikes;
  bool unitChord;  // the chord direction normalised in single precision
  // With bounds (one per point as the polyline came), a point is dropped only when the chord's
  // point nearest to it keeps the point's bound.
  const SmoothingBound* bounds = nullptr;
};

// How far a chord may pass on the wrong side of a bound, for the rounding of the chord.
constexpr double kBoundSlack = 1e-4;

bool Keeps(const DVector& point, const SmoothingBound& bound) {
  return (bound.sideX <= 0 || point.x >= bound.limit.x - kBoundSlack) &&
         (bound.sideX >= 0 || point.x <= bound.limit.x + kBoundSlack) &&
         (bound.sideY <= 0 || point.y >= bound.limit.y - kBoundSlack) &&
         (bound.sideY >= 0 || point.y <= bound.limit.y + kBoundSlack);
}

// Whether the chord from point r to point s keeps the bound of every point strictly between.
bool ChordKeepsBounds(const Polyline& p, std::int32_t r, std::int32_t s, const SmoothingBound* bounds) {
  const DVector& a = p.data[r];
  const DVector d(p.data[s].x - a.x, p.data[s].y - a.y, 0.0);
  const double dd = d.x * d.x + d.y * d.y;
  for (std::int32_t i = r + 1; i < s; ++i) {
    const DVector& q = p.data[i];
    const double t = dd > 0.0 ? std::clamp(((q.x - a.x) * d.x + (q.y - a.y) * d.y) / dd, 0.0, 1.0) : 0.0;
    if (!Keeps(DVector(a.x + t * d.x, a.y + t * d.y, 0.0), bounds[i])) return false;
  }
  return true;
}

FPoint ChordDirection(const DVector& from, const DVector& to, bool unit) {
  FPoint d{static_cast<float>(to.x) - static_cast<float>(from.x), static_cast<float>(to.y) - static_cast<float>(from.y),
           static_cast<float>(to.z) - static_cast<float>(from.z)};
  if (!unit) return d;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > 0.0f)) return FPoint{0, 0, 0};
  return FPoint{d.x / length, d.y / length, d.z / length};
}

// The chord directions from one anchor that keep every point passed so far within the limit:
// one arc of directions between two unit vectors, lo and hi (lines, so a direction and its
// opposite are one; every direction is taken on the side of the first point that narrowed the
// arc). A point at distance rho from the anchor lies within the limit of the line along d when
// the angle between d and the point's own direction has a sine of at most limit / rho; the arc
// is narrowed by that arc of each point. Each point's arc is worked out for a limit lowered by
// more than the rounding of the single-precision distance can add, so a chord inside passes the
// exact test of every point; a chord outside is left to the exact test. The arc only ever
// shrinks, which keeps the walk along a long near-straight run linear.
class ChordCone {
 public:
  ChordCone(const FPoint& anchor, float limit) : ax_(anchor.x), ay_(anchor.y), limit_(limit) {
    live_ = anchor.z == 0.0f && InRange(anchor.x) && InRange(anchor.y);
  }

  void Add(const FPoint& p) {
    if (!live_) return;
    if (p.z != 0.0f || !InRange(p.x) || !InRange(p.y)) {
      live_ = false;
      return;
    }
    double qx = static_cast<double>(p.x) - ax_, qy = static_cast<double>(p.y) - ay_;
    const double rho = std::sqrt(qx * qx + qy * qy);
    // The single-precision distance strays from the exact one by at most about 12 x 2^-24 x rho
    // (a little over 2 seen in practice); the margin allows more than five times the bound.
    const double reach = limit_ - (64.0 * kFloatUnit * rho + 1e-6);
    if (!(reach > 0.0)) {
      live_ = false;
      return;
    }
    if (rho <= reach) return;  // within the limit of every line through the anchor
    qx /= rho;
    qy /= rho;
    if (!constrained_) {
      refX_ = qx;
      refY_ = qy;
    } else if (qx * refX_ + qy * refY_ < 0.0) {
      qx = -qx;
      qy = -qy;
    }
    // Arcs held under half a right angle on each side of their point never reach round to the
    // far side of each other, so the sign of a cross product orders any two ends.
    const double sine = std::fmin(reach / rho, kWidestSine), cosine = std::sqrt(1.0 - sine * sine);
    const double loX = qx * cosine + qy * sine, loY = qy * cosine - qx * sine;
    const double hiX = qx * cosine - qy * sine, hiY = qy * cosine + qx * sine;
    if (!constrained_) {
      constrained_ = true;
      loX_ = loX, loY_ = loY, hiX_ = hiX, hiY_ = hiY;
      return;
    }
    if (Cross(loX_, loY_, loX, loY) > 0.0) loX_ = loX, loY_ = loY;
    if (Cross(hiX, hiY, hiX_, hiY_) > 0.0) hiX_ = hiX, hiY_ = hiY;
    if (!(Cross(loX_, loY_, hiX_, hiY_) > 0.0)) live_ = false;
  }

  // True when the chord along d is proven to keep every point added; false leaves it open.
  bool Proves(const FPoint& d) const {
    if (!live_ || d.z != 0.0f) return false;
    double dx = d.x, dy = d.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length >= 1e-4 && length <= 1e8)) return false;
    if (!constrained_) return true;
    if (dx * refX_ + dy * refY_ < 0.0) dx = -dx, dy = -dy;
    const double slack = kAngleSlack * length;
    return Cross(loX_, loY_, dx, dy) > slack && Cross(dx, dy, hiX_, hiY_) > slack;
  }

 private:
  static constexpr double kFloatUnit = 1.0 / 16777216.0;  // 2^-24
  static constexpr double kWidestSine = 0.6427876;        // sin 40 degrees
  static constexpr double kAngleSlack = 1e-12;

  // Coordinates far enough from the float range's ends that no product in the test overflows.
  static bool InRange(float c) { return std::fabs(c) <= 1e7f; }
  // Above 0 when b lies counterclockwise of a.
  static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

  double ax_, ay_;
  double limit_;
  bool live_ = true;
  bool constrained_ = false;
  double refX_ = 0, refY_ = 0, loX_ = 0, loY_ = 0, hiX_ = 0, hiY_ = 0;
};

// Whether every point strictly between r and s lies within the limit of the chord from r along d.
bool AllWithin(const Polyline& p, std::int32_t r, std::int32_t s, const FPoint& d, float limit) {
  const FPoint a = Single(p.data[r]);
  for (std::int32_t i = r + 1; i < s; ++i)
    if (!(ChordDistance(a, d, Single(p.data[i])) <= limit)) return false;
  return true;
}

// From every kept point (the anchor), drops the points up to the farthest s for which every point
// between lies within the limit of the chord anchor-s (and, with keepSpikes, is no spike); s is
// the next anchor. Everything past an anchor is still the input as it came, so the points are
// read where they stand and the kept ones written behind them in one pass, rather than the rest
// of the polyline being moved up after every drop. The search for s reaches s only when every
// point before s - 1 passed, so s hangs on the spike test of s - 1 alone, and a chord the cone
// proves needs no distance test; only the others measure every point between.
void RemoveNearCollinear(Polyline& p, const ThinningRule& rule) {
  const std::int32_t n = p.count;
  if (n < 3) return;
  std::int32_t kept = 1;  // p.data[0, kept) are kept, the last of them the anchor
  std::int32_t r = 0;     // where the anchor stood
  while (r + 2 < n) {
    const FPoint a = Single(p.data[r]);
    ChordCone cone(a, rule.limit);
    std::int32_t next = r + 1;
    for (std::int32_t s = r + 2; s < n; ++s) {
      if (rule.keepSpikes && IsSpike(p, s - 1)) break;
      cone.Add(Single(p.data[s - 1]));
      const FPoint d = ChordDirection(p.data[r], p.data[s], rule.unitChord);
      if (!cone.Proves(d) && !AllWithin(p, r, s, d, rule.limit)) break;
      if (rule.bounds && !ChordKeepsBounds(p, r, s, rule.bounds)) break;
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

void HoldTo(DVector& point, const SmoothingBound& bound) {
  if (bound.sideX > 0) point.x = std::fmax(point.x, bound.limit.x);
  if (bound.sideX < 0) point.x = std::fmin(point.x, bound.limit.x);
  if (bound.sideY > 0) point.y = std::fmax(point.y, bound.limit.y);
  if (bound.sideY < 0) point.y = std::fmin(point.y, bound.limit.y);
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

void SmoothPolyline(Polyline& p, std::int32_t closed, const SmoothingBound* bounds) {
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
    if (Length(Minus(point, prev)) < 2.3 || Length(Minus(point, next)) < 2.3) {
      p.data[i] = DVector((prev.x + point.x + next.x) / 3, (prev.y + point.y + next.y) / 3,
                          (prev.z + point.z + next.z) / 3);
      if (bounds) HoldTo(p.data[i], bounds[i]);
    }
  }
  ZeroZ(p);
  RemoveNearCollinear(p, ThinningRule{0.5f, false, true, bounds});
}
