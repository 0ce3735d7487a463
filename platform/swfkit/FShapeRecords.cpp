#include "platform/swfkit/FShapeRecords.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMaxEdgeBits = 17;  // a 4-bit count + 2
constexpr std::int64_t kMaxEdgeDelta = 65535;

void WriteOneEdge(FSWFStream& out, std::int32_t dx, std::int32_t dy) {
  const int xBits = FSWFStream::SignedBitCount(dx);
  const int yBits = FSWFStream::SignedBitCount(dy);
  int bits = xBits > yBits ? xBits : yBits;
  if (bits < 2) bits = 2;
  out.WriteBits(0b11, 2);  // edge record, straight
  out.WriteBits(static_cast<std::uint32_t>(bits - 2), 4);
  if (dx != 0 && dy != 0) {
    out.WriteBits(1, 1);  // general line
    out.WriteSigned(dx, bits);
    out.WriteSigned(dy, bits);
  } else if (dy == 0) {
    out.WriteBits(0, 2);  // not general, horizontal
    out.WriteSigned(dx, bits);
  } else {
    out.WriteBits(0b01, 2);  // not general, vertical
    out.WriteSigned(dy, bits);
  }
}

}  // namespace

void FShapeRecChange::Write(FSWFStream& out, int fillBits, int lineBits) const {
  out.WriteBits(0, 1);  // non-edge record
  out.WriteBits(0, 1);  // no new styles
  out.WriteBits(hasLine, 1);
  out.WriteBits(hasFill1, 1);
  out.WriteBits(hasFill0, 1);
  out.WriteBits(hasMoveTo, 1);
  if (hasMoveTo) {
    const std::int32_t to[2] = {moveX, moveY};
    out.WriteSignedGroup(to, 2);
  }
  // With no styles of a kind the width is 0 and the index takes no bits.
  if (hasFill0) out.WriteBits(fill0, fillBits);
  if (hasFill1) out.WriteBits(fill1, fillBits);
  if (hasLine) out.WriteBits(line, lineBits);
}

void FShapeRecEdgeStraight::Write(FSWFStream& out) const {
  if (FSWFStream::SignedBitCount(dx) <= kMaxEdgeBits && FSWFStream::SignedBitCount(dy) <= kMaxEdgeBits) {
    WriteOneEdge(out, dx, dy);
    return;
  }
  const std::int64_t longest = std::max(std::llabs(dx), std::llabs(dy));
  // Pieces of nearly equal length whose deltas add up exactly to (dx, dy).
  const std::int64_t pieces = (longest + kMaxEdgeDelta - 1) / kMaxEdgeDelta;
  std::int64_t doneX = 0, doneY = 0;
  for (std::int64_t i = 1; i <= pieces; ++i) {
    const std::int64_t x = std::int64_t{dx} * i / pieces;
    const std::int64_t y = std::int64_t{dy} * i / pieces;
    WriteOneEdge(out, static_cast<std::int32_t>(x - doneX), static_cast<std::int32_t>(y - doneY));
    doneX = x;
    doneY = y;
  }
}
