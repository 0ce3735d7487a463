/*
 * Turns a read SWF movie into the shapes a frame places, in pixels and bottom to top, and answers
 * which fill a player would show at a point. PlacedShapes gathers shape definitions from the whole
 * movie, resolves each placement in the frame to one, and orders the results by depth.
 * TopFilledShape and FillAt take the last shape in that order that contains the point.
 */
#include "tests/support/FrameShapes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace screen {

std::vector<FrameShape> PlacedShapes(const swfread::Movie& movie, const std::vector<const swfread::Tag*>& frame) {
  std::map<std::uint16_t, const swfread::Shape*> definitions;
  // Only DefineShape3 definitions are gathered; placements of any other character are skipped
  // below.
  for (const swfread::Tag* t : movie.TagsWithCode(swfread::kDefineShape3)) definitions[t->shape.id] = &t->shape;
  std::map<std::uint16_t, FrameShape> byDepth;
  for (const swfread::Tag* t : frame) {
    if (t->code != swfread::kPlaceObject2 || !definitions.count(t->place.character)) continue;
    const swfread::Shape& shape = *definitions[t->place.character];
    // A placement without a matrix sits at the origin.
    const double tx = t->place.hasMatrix ? t->place.matrix.translateX : 0.0;
    const double ty = t->place.hasMatrix ? t->place.matrix.translateY : 0.0;
    FrameShape s;
    s.depth = t->place.depth;
    s.filled = !shape.fills.empty();
    s.lined = !shape.lines.empty();
    if (s.filled) s.fill = shape.fills[0].color;
    ForEachStraightEdge(shape, [&](int x0, int y0, int x1, int y1, std::uint32_t line, int) {
      // SWF coordinates are twips, 20 to a pixel: an edge end at x0 = 200 placed with translateX =
      // 40 lands at (200 + 40) / 20 = 12.
      s.edges.emplace_back(Pt{(x0 + tx) / 20.0, (y0 + ty) / 20.0}, Pt{(x1 + tx) / 20.0, (y1 + ty) / 20.0});
      // Line style indices count from 1, with 0 meaning no line; at() throws for an index past the
      // list.
      s.lineWidths.push_back(line != 0 ? shape.lines.at(line - 1).width : 0);
    });
    // Keyed by depth, so a later placement at the same depth replaces the earlier one, and the
    // map's ascending order gives bottom to top.
    byDepth[t->place.depth] = std::move(s);
  }
  std::vector<FrameShape> shapes;
  for (auto& [depth, s] : byDepth) shapes.push_back(std::move(s));
  return shapes;
}

std::vector<FrameShape> FirstFrameShapes(const swfread::Movie& movie) {
  const auto frames = movie.Frames();
  return frames.empty() ? std::vector<FrameShape>{} : PlacedShapes(movie, frames[0]);
}

swfread::Movie ReadMovie(const std::string& path) {
  swfread::Movie movie;
  std::string error;
  EXPECT_TRUE(swfread::ReadSwfFile(path, movie, error)) << path << ": " << error;
  return movie;
}

const FrameShape* TopFilledShape(const std::vector<FrameShape>& shapes, const Pt& q) {
  const FrameShape* top = nullptr;
  // Scanning bottom to top, the last shape that contains q is the topmost.
  for (const FrameShape& s : shapes)
    if (s.filled && s.Contains(q)) top = &s;
  return top;
}

bool FillAt(const std::vector<FrameShape>& shapes, const Pt& q, swfread::Color& fill) {
  const FrameShape* top = TopFilledShape(shapes, q);
  // fill is written only when a shape was found.
  if (top) fill = top->fill;
  return top != nullptr;
}

}  // namespace screen
