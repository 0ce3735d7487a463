#pragma once
// The shapes a movie frame places, in pixels, for tests that judge a frame by what a player
// would show: filled regions by the fill over a point, lines by where their edges run.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"

namespace screen {

// One shape of the frame, moved where its placement puts it: its fill (if any), whether it has
// a line style, and its straight edges.
struct FrameShape {
  bool filled = false;
  bool lined = false;
  swfread::Color fill;
  std::vector<std::pair<Pt, Pt>> edges;

  // Even-odd: the number of edges a ray to the right crosses.
  bool Contains(const Pt& q) const;
};

// The shapes placed in the movie's first frame, bottom to top.
std::vector<FrameShape> FirstFrameShapes(const swfread::Movie& movie);

// The movie file read back; fails the running test when it cannot be read.
swfread::Movie ReadMovie(const std::string& path);

// The fill a player shows at q: that of the topmost filled shape over it; false over none.
bool FillAt(const std::vector<FrameShape>& shapes, const Pt& q, swfread::Color& fill);

// The topmost filled shape over q, or null where the frame shows its background.
const FrameShape* TopFilledShape(const std::vector<FrameShape>& shapes, const Pt& q);

}  // namespace screen
