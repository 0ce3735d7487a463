#pragma once
// The shapes a movie places in its first frame, in pixels, for tests that judge what the frame
// shows at given points.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"

namespace screen {

// One shape of the frame: its fill (if any) and its straight edges.
struct FrameShape {
  bool filled = false;
  swfread::Color fill;
  std::vector<std::pair<Pt, Pt>> edges;

  // Even-odd: the number of edges a ray to the right crosses.
  bool Contains(const Pt& q) const {
    bool inside = false;
    for (const auto& [a, b] : edges)
      if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    return inside;
  }
};

// The shapes placed in the movie's first frame, bottom to top.
inline std::vector<FrameShape> FirstFrameShapes(const swfread::Movie& movie) {
  std::map<std::uint16_t, const swfread::Shape*> definitions;
  for (const swfread::Tag* t : movie.TagsWithCode(swfread::kDefineShape3)) definitions[t->shape.id] = &t->shape;
  std::map<std::uint16_t, FrameShape> byDepth;
  const auto frames = movie.Frames();
  if (frames.empty()) return {};
  for (const swfread::Tag* t : frames[0]) {
    if (t->code != swfread::kPlaceObject2 || !definitions.count(t->place.character)) continue;
    const swfread::Shape& shape = *definitions[t->place.character];
    const double tx = t->place.hasMatrix ? t->place.matrix.translateX : 0.0;
    const double ty = t->place.hasMatrix ? t->place.matrix.translateY : 0.0;
    FrameShape s;
    s.filled = !shape.fills.empty();
    if (s.filled) s.fill = shape.fills[0].color;
    std::int32_t x = 0, y = 0;
    for (const swfread::ShapeRecord& r : shape.records) {
      if (r.kind == swfread::RecordKind::StyleChange && r.hasMoveTo) x = r.moveX, y = r.moveY;
      if (r.kind != swfread::RecordKind::StraightEdge) continue;
      s.edges.emplace_back(Pt{(x + tx) / 20.0, (y + ty) / 20.0}, Pt{(x + r.dx + tx) / 20.0, (y + r.dy + ty) / 20.0});
      x += r.dx;
      y += r.dy;
    }
    byDepth[t->place.depth] = std::move(s);
  }
  std::vector<FrameShape> shapes;
  for (auto& [depth, s] : byDepth) shapes.push_back(std::move(s));
  return shapes;
}

// The topmost filled shape over q, or null where the frame shows its background.
inline const FrameShape* TopFilledShape(const std::vector<FrameShape>& shapes, const Pt& q) {
  const FrameShape* top = nullptr;
  for (const FrameShape& s : shapes)
    if (s.filled && s.Contains(q)) top = &s;
  return top;
}

}  // namespace screen
