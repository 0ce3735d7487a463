/*
 * Frames one tag. The body is built in scratch to learn its length. A header word then precedes
 * it: code << 6 | length, or code << 6 | 63 followed by a 32-bit length from 63 bytes on.
 */
#include "platform/swfkit/FTag.h"

bool FTag::Write(FSWFStream& out, FSWFStream& scratch) const {
  scratch.Rewind();
  WriteBody(scratch);
  scratch.Align();
  if (scratch.Failed()) return false;
  const std::size_t length = scratch.Size();
  const std::uint16_t code = static_cast<std::uint16_t>(Code() << 6);
  if (length < 63) {
    out.WriteWord(static_cast<std::uint16_t>(code | length));
  } else {
    out.WriteWord(static_cast<std::uint16_t>(code | 63));
    out.WriteDWord(static_cast<std::uint32_t>(length));
  }
  out.WriteBytes(scratch.Data(), length);
  return true;
}
