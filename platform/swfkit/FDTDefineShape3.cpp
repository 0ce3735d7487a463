/*
 * Builds a DefineShape3 in two phases. AddFill and AddLine collect RGBA styles. The first record,
 * or an explicit CloseStyles, then fixes the index widths from the style counts and writes them
 * into body_. Every later record is packed into body_ at once with those widths. WriteBody emits
 * the id, the bounds, both style arrays with their counts, and body_ as it stands.
 */
#include "platform/swfkit/FDTDefineShape3.h"

#include "platform/swfkit/FlashAssert.h"

namespace {
// A style count: one byte, or 0xFF and a 16-bit count from 255 on.
void WriteStyleCount(FSWFStream& out, std::size_t count) {
  // 254 fills give the single byte 0xFE. 255 gives 0xFF followed by 255 as a word, since a 0xFF
  // byte means that a 16-bit count follows.
  if (count < 0xFF) {
    out.WriteByte(static_cast<std::uint8_t>(count));
  } else {
    out.WriteByte(0xFF);
    out.WriteWord(static_cast<std::uint16_t>(count));
  }
}
// An index past the styles there are would name another style (or not fit its width): it
// becomes 0, no style. With no styles of the kind the index is not written at all.
std::uint32_t CheckedIndex(std::uint32_t index, std::size_t count) {
  // Indices are 1-based, so with 3 fills index 3 passes and index 4 becomes 0.
  if (count == 0 || index <= count) return index;
  FlashAssert("FDTDefineShape3", __LINE__);
  return 0;
}

}  // namespace

FDTDefineShape3::FDTDefineShape3(const FRect& bounds) : bounds_(bounds) {}

std::uint32_t FDTDefineShape3::AddFill(const FFillStyleSolid& fill) {
  if (closed_ || fills_.Count() >= kMaxStyles) {
    FlashAssert("FDTDefineShape3", __LINE__);
    return 0;
  }
  FFillStyleSolid rgba = fill;
  rgba.color.hasAlpha = true;  // a DefineShape3 colour is always RGBA
  if (!fills_.Push(rgba)) {
    // A style lost to a failed growth makes IsComplete false, so the tag is refused before any
    // file is written.
    lostStyle_ = true;
    return 0;
  }
  return static_cast<std::uint32_t>(fills_.Count());
}

std::uint32_t FDTDefineShape3::AddLine(const FLineStyle& line) {
  if (closed_ || lines_.Count() >= kMaxStyles) {
    FlashAssert("FDTDefineShape3", __LINE__);
    return 0;
  }
  FLineStyle rgba = line;
  rgba.color.hasAlpha = true;
  if (!lines_.Push(rgba)) {
    lostStyle_ = true;
    return 0;
  }
  return static_cast<std::uint32_t>(lines_.Count());
}

void FDTDefineShape3::CloseStyles() {
  if (closed_) return;
  closed_ = true;
  // 3 fills give a 2-bit width and no fills give 0. With at most 0x7FFF styles the width stays
  // within 15, which the 4-bit fields below can hold.
  fillBits_ = FSWFStream::UnsignedBitCount(static_cast<std::uint32_t>(fills_.Count()));
  lineBits_ = FSWFStream::UnsignedBitCount(static_cast<std::uint32_t>(lines_.Count()));
  body_.WriteBits(static_cast<std::uint32_t>(fillBits_), 4);
  body_.WriteBits(static_cast<std::uint32_t>(lineBits_), 4);
}

bool FDTDefineShape3::BeginRecord() {
  if (ended_) {
    FlashAssert("FDTDefineShape3", __LINE__);
    return false;
  }
  if (!closed_) CloseStyles();
  return true;
}

void FDTDefineShape3::AddRecord(const FShapeRecChange& record) {
  if (!BeginRecord()) return;
  FShapeRecChange checked = record;
  checked.fill0 = CheckedIndex(record.fill0, fills_.Count());
  checked.fill1 = CheckedIndex(record.fill1, fills_.Count());
  checked.line = CheckedIndex(record.line, lines_.Count());
  checked.Write(body_, fillBits_, lineBits_);
}

void FDTDefineShape3::AddRecord(const FShapeRecEdgeStraight& record) {
  if (BeginRecord()) record.Write(body_);
}

void FDTDefineShape3::AddRecord(const FShapeRecEnd& record) {
  if (!BeginRecord()) return;
  record.Write(body_);
  // Pads the last record byte so the records end on a byte boundary.
  body_.Align();
  ended_ = true;
}

void FDTDefineShape3::WriteBody(FSWFStream& out) const {
  out.WriteWord(GetCharacterId());
  bounds_.Write(out);
  WriteStyleCount(out, fills_.Count());
  for (std::size_t i = 0; i < fills_.Count(); ++i) fills_[i].Write(out);
  WriteStyleCount(out, lines_.Count());
  for (std::size_t i = 0; i < lines_.Count(); ++i) lines_[i].Write(out);
  out.WriteBytes(body_.Data(), body_.Size());
}
