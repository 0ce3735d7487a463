#pragma once
#include <cstdint>

// The walk along the pixel-edge border of a 4-connected set of pixels, shared by the region
// contours, their holes and the object borders.
//
// The walk stands on a pixel of the set and runs straight in its heading. Before every move but
// the first of a run it looks at the pixel on its left: when that one is inside, the run ends
// with a left turn; otherwise it moves ahead when the pixel ahead is inside, and ends the run
// with a right turn when it is not. So it keeps the outside on its left and goes round the set
// clockwise on screen (y grows downwards), east along the top. After every run it reports a
// corner: the pixel it stands on and the signs of the corner's offset from that pixel's centre,
// chosen by the heading just run and the new one.
namespace compass {

enum Heading : int { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

constexpr int kMoveX[4] = {0, 1, 0, -1};
constexpr int kMoveY[4] = {-1, 0, 1, 0};
// The pixel on the left of each heading, relative to the walk's pixel.
constexpr int kLeftX[4] = {-1, 0, 1, 0};
constexpr int kLeftY[4] = {0, -1, 0, 1};

constexpr Heading LeftOf(Heading h) { return static_cast<Heading>((h + 3) % 4); }
constexpr Heading RightOf(Heading h) { return static_cast<Heading>((h + 1) % 4); }

// A run goes along the edge of the walk's pixel on the left of its heading (north along the west
// edge, east along the top, ...), so the corner after it is where that edge meets the next run's:
// east then south is the top right corner, south then west the bottom right, and so on.
struct CornerSign {
  int x, y;
};
constexpr CornerSign CornerOf(Heading run, Heading next) {
  const Heading a = run, b = next;
  const bool west = a == kNorth || b == kNorth;
  const bool east = a == kSouth || b == kSouth;
  const bool top = a == kEast || b == kEast;
  const bool bottom = a == kWest || b == kWest;
  return CornerSign{west ? -1 : (east ? 1 : 0), top ? -1 : (bottom ? 1 : 0)};
}

// Walks the set from its first pixel (x0, y0), whose upper and left neighbours are outside,
// heading east, until a run ends there again with the heading east. inside(x, y) must answer
// false beyond the raster. corner(x, y, run, next) is called after every run, the last call
// being the closing corner at the first pixel; it answers false to stop the walk. At most
// maxRuns runs are made, so a predicate that breaks the rules cannot hold the walk for ever.
// True when the walk closed.
template <class Inside, class Corner>
bool Walk(std::int32_t x0, std::int32_t y0, std::int64_t maxRuns, Inside&& inside,
          Corner&& corner) {
  std::int32_t x = x0, y = y0;
  Heading heading = kEast;
  for (std::int64_t runs = 0; runs < maxRuns; ++runs) {
    Heading next;
    for (std::int32_t steps = 0;; ++steps) {
      if (steps >= 1 && inside(x + kLeftX[heading], y + kLeftY[heading])) {
        next = LeftOf(heading);
        break;
      }
      const std::int32_t ax = x + kMoveX[heading], ay = y + kMoveY[heading];
      if (!inside(ax, ay)) {
        next = RightOf(heading);
        break;
      }
      x = ax;
      y = ay;
    }
    if (!corner(x, y, heading, next)) return false;
    if (x == x0 && y == y0 && next == kEast) return true;
    heading = next;
  }
  return false;
}

}  // namespace compass
