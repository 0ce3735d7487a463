/*
 * Writes a PlaceObject2 body: a flags byte, the depth and character id, then the matrix and clip
 * depth only when their flag bits are set. The field order follows the flag order, since a reader
 * takes fields by those bits.
 */
#include "platform/swfkit/FCTPlaceObject2.h"

namespace {
enum PlaceFlags : std::uint8_t {
  kHasCharacter = 0x02,
  kHasMatrix = 0x04,
  kHasClipDepth = 0x40,
};
}  // namespace

void FCTPlaceObject2::WriteBody(FSWFStream& out) const {
  std::uint8_t flags = kHasCharacter;
  if (hasMatrix_) flags |= kHasMatrix;
  if (clipDepth_ != 0) flags |= kHasClipDepth;
  out.WriteByte(flags);
  out.WriteWord(depth_);
  out.WriteWord(characterId_);
  if (hasMatrix_) matrix_.Write(out);
  if (clipDepth_ != 0) out.WriteWord(clipDepth_);
}
