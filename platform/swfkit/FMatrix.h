#pragma once
#include <cstdint>

#include "platform/swfkit/FSWFStream.h"

// The format's MATRIX: scale and rotate-skew terms in 16.16 fixed point, translation in twips.
// Scale and rotation are written only when present.
struct FMatrix {
  bool hasScale = false;
  std::int32_t scaleX = 0x10000, scaleY = 0x10000;
  bool hasRotate = false;
  std::int32_t rotateSkew0 = 0, rotateSkew1 = 0;
  std::int32_t translateX = 0, translateY = 0;

  void Write(FSWFStream& out) const {
    out.WriteBits(hasScale ? 1 : 0, 1);
    if (hasScale) {
      const std::int32_t s[2] = {scaleX, scaleY};
      out.WriteSignedGroup(s, 2);
    }
    out.WriteBits(hasRotate ? 1 : 0, 1);
    if (hasRotate) {
      const std::int32_t r[2] = {rotateSkew0, rotateSkew1};
      out.WriteSignedGroup(r, 2);
    }
    const std::int32_t t[2] = {translateX, translateY};
    out.WriteSignedGroup(t, 2);
    out.Align();
  }
};
