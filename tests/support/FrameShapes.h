#pragma once
// The shapes a movie frame places, in pixels, for tests that judge a frame by what a player
// would show: filled regions by the fill over a point, lines by where their edges run.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"

namespace screen {

// One shape of the frame, moved where its placement puts it: its depth, its fill (if any),
// whether it has a line style, its straight edges and, edge by edge, the width in twips of the
// line that draws it (0 where none does).
struct FrameShape {
  std::uint16_t depth = 0;
  bool filled = false;
  bool lined = false;
  swfread::Color fill;
  std::vector<std::pair<Pt, Pt>> edges;
  std::vector<int> lineWidths;

  bool Contains(const Pt& q) const { return InsideEdges(edges, q); }
};

// The shapes the frame places, bottom to top, their definitions taken from anywhere in the
// movie; a later placement at a depth takes the place of an earlier one, as in a player.
std::vector<FrameShape> PlacedShapes(const swfread::Movie& movie, const std::vector<const swfread::Tag*>& frame);

// The shapes placed in the movie's first frame, bottom to top; none when it has no frame.
std::vector<FrameShape> FirstFrameShapes(const swfread::Movie& movie);

// The movie file read back; fails the running test when it cannot be read.
swfread::Movie ReadMovie(const std::string& path);

// The fill a player shows at q: that of the topmost filled shape over it; false over none.
bool FillAt(const std::vector<FrameShape>& shapes, const Pt& q, swfread::Color& fill);

// The topmost filled shape over q, or null where the frame shows its background.
const FrameShape* TopFilledShape(const std::vector<FrameShape>& shapes, const Pt& q);

}  // namespace screen
