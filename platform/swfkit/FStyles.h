#pragma once
#include <cstdint>

#include "platform/swfkit/FSWFStream.h"
#include "platform/swfkit/FSwfColor.h"

// A solid fill style: type 0 and its colour (RGBA inside a DefineShape3).
struct FFillStyleSolid {
  FSwfColor color;

  void Write(FSWFStream& out) const {
    out.WriteByte(0x00);
    color.Write(out);
  }
};

// A line style: its width in twips (16 bits) and colour.
struct FLineStyle {
  std::uint16_t width = 20;
  FSwfColor color;

  // A width beyond the 16-bit field is clamped to it.
  static FLineStyle Make(std::int32_t width, const FSwfColor& color) {
    FLineStyle s;
    s.width = static_cast<std::uint16_t>(width < 0 ? 0 : width > 0xFFFF ? 0xFFFF : width);
    s.color = color;
    return s;
  }

  void Write(FSWFStream& out) const {
    out.WriteWord(width);
    color.Write(out);
  }
};
