#pragma once
#include <cstdint>

#include "platform/swfkit/FSWFStream.h"

// A colour of the format: written as RGB (three bytes) or RGBA (four).
struct FSwfColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool hasAlpha = false;

  static FSwfColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255, false}; }
  static FSwfColor Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r, g, b, a, true};
  }

  void Write(FSWFStream& out) const {
    out.WriteByte(r);
    out.WriteByte(g);
    out.WriteByte(b);
    if (hasAlpha) out.WriteByte(a);
  }
};
