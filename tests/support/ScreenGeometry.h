#pragma once
// Plane geometry in movie pixels for tests that judge a frame by what it draws.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/SwfReader.h"

namespace screen {

struct Pt {
  double x, y;
};

inline double Cross(const Pt& o, const Pt& a, const Pt& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise in a y-up sense.
inline std::vector<Pt> Hull(std::vector<Pt> p) {
  std::sort(p.begin(), p.end(), [](const Pt& a, const Pt& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
  std::vector<Pt> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

inline double DistanceToSegment(const Pt& q, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y);
}

// Every straight edge of the shape's contours, in pixels.
inline std::vector<std::pair<Pt, Pt>> ShapeEdges(const swfread::Shape& shape) {
  std::vector<std::pair<Pt, Pt>> edges;
  int x = 0, y = 0;
  for (const swfread::ShapeRecord& r : shape.records) {
    if (r.kind == swfread::RecordKind::StyleChange && r.hasMoveTo) x = r.moveX, y = r.moveY;
    if (r.kind != swfread::RecordKind::StraightEdge) continue;
    edges.emplace_back(Pt{x / 20.0, y / 20.0}, Pt{(x + r.dx) / 20.0, (y + r.dy) / 20.0});
    x += r.dx;
    y += r.dy;
  }
  return edges;
}

}  // namespace screen
