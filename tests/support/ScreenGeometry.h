#pragma once
// Plane geometry in movie pixels for tests that judge a frame by what it draws.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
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

// Whether q lies inside or on the convex polygon, given counter-clockwise as Hull gives it.
inline bool InsideConvex(const std::vector<Pt>& hull, const Pt& q) {
  for (std::size_t i = 0; i < hull.size(); ++i)
    if (Cross(hull[i], hull[(i + 1) % hull.size()], q) < 0) return false;
  return true;
}

inline double DistanceToSegment(const Pt& q, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y);
}

// Calls edge(x0, y0, x1, y1, line, run) for every straight edge of the shape, in twips, with the
// line style in force (0 for none) and the number of move-tos so far, which tells its contours apart.
template <typename Edge>
void ForEachStraightEdge(const swfread::Shape& shape, Edge&& edge) {
  int x = 0, y = 0, run = 0;
  std::uint32_t line = 0;
  for (const swfread::ShapeRecord& r : shape.records) {
    if (r.kind == swfread::RecordKind::StyleChange) {
      if (r.hasMoveTo) x = r.moveX, y = r.moveY, ++run;
      if (r.hasLine) line = r.line;
      continue;
    }
    if (r.kind != swfread::RecordKind::StraightEdge) continue;
    edge(x, y, x + r.dx, y + r.dy, line, run);
    x += r.dx;
    y += r.dy;
  }
}

// Every straight edge of the shape's contours, in pixels.
inline std::vector<std::pair<Pt, Pt>> ShapeEdges(const swfread::Shape& shape) {
  std::vector<std::pair<Pt, Pt>> edges;
  ForEachStraightEdge(shape, [&](int x0, int y0, int x1, int y1, std::uint32_t, int) {
    edges.emplace_back(Pt{x0 / 20.0, y0 / 20.0}, Pt{x1 / 20.0, y1 / 20.0});
  });
  return edges;
}

// One straight edge drawn with a line style, in pixels, and that style; run tells the contours of
// the frame apart, so that the edges of one polyline count as one line.
struct Stroke {
  Pt a, b;
  swfread::LineStyle style;
  int run;
};

// Every edge that a line style draws in the shapes the frame defines.
inline std::vector<Stroke> FrameStrokes(const std::vector<const swfread::Tag*>& frame) {
  std::vector<Stroke> strokes;
  int runs = 0;  // contours of the shapes before this one
  for (const swfread::Tag* tag : frame) {
    if (tag->code != swfread::kDefineShape3) continue;
    int last = 0;
    ForEachStraightEdge(tag->shape, [&](int x0, int y0, int x1, int y1, std::uint32_t line, int run) {
      last = run;
      if (line != 0)
        strokes.push_back({{x0 / 20.0, y0 / 20.0}, {x1 / 20.0, y1 / 20.0},
                           tag->shape.lines.at(line - 1), runs + run});
    });
    runs += last;
  }
  return strokes;
}

// Even-odd over all contours of a shape: the number of its edges a ray to the right crosses.
inline bool InsideEdges(const std::vector<std::pair<Pt, Pt>>& edges, const Pt& q) {
  bool inside = false;
  for (const auto& [a, b] : edges)
    if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  return inside;
}

// A render style's name as a test parameter name: cartoon-two-tone becomes cartoon_two_tone.
inline std::string StyleTestName(const std::string& style) {
  std::string name = style;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

}  // namespace screen
