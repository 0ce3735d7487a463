#pragma once
// The shape records of a DefineShape3. Each writes itself as bit fields; the style indices take
// the widths the definition's style counts give.

#include <cstdint>

#include "platform/swfkit/FSWFStream.h"

// A style-change record: an optional move to an absolute point and optional new fill 0, fill 1
// and line style indices (0 = none). New style arrays are not used.
struct FShapeRecChange {
  bool hasMoveTo = false;
  std::int32_t moveX = 0, moveY = 0;
  bool hasFill0 = false;
  std::uint32_t fill0 = 0;
  bool hasFill1 = false;
  std::uint32_t fill1 = 0;
  bool hasLine = false;
  std::uint32_t line = 0;

  void Write(FSWFStream& out, int fillBits, int lineBits) const;
};

// A straight edge by (dx, dy) twips, in the horizontal (dy = 0), vertical (dx = 0) or general
// form, with the fewest bits (at least 2) for its deltas. An edge longer than the format's 17-bit
// delta is written as several collinear edges that end at the same point.
struct FShapeRecEdgeStraight {
  std::int32_t dx = 0, dy = 0;

  FShapeRecEdgeStraight() = default;
  FShapeRecEdgeStraight(std::int32_t dx_, std::int32_t dy_) : dx(dx_), dy(dy_) {}
  void Write(FSWFStream& out) const;
};

// The end of a shape's records: six zero bits.
struct FShapeRecEnd {
  void Write(FSWFStream& out) const { out.WriteBits(0, 6); }
};
