#pragma once
#include <cstdint>

#include "foundation/Vectors.h"

class BSPPolyObj;

// What a filed line list is drawn as: its kind, colours and line width, and the polygon object
// that filed it. Lists of equal style share one bucket; the source only tells their objects apart.
struct ShapeBucketKey {
  // Kinds. Bit 1 marks filled areas, bit 2 their outline.
  static constexpr std::int32_t kFill = 1;
  static constexpr std::int32_t kOutline = 2;
  static constexpr std::int32_t kFillWithOutline = 3;
  static constexpr std::int32_t kCrease = 8;
  static constexpr std::int32_t kInner = 16;

  std::int32_t kind = 0;
  RGBA fillColour;
  RGBA lineColour;
  std::int32_t lineWidth = 0;  // twips
  const BSPPolyObj* source = nullptr;

  // Same kind, both colours (all four bytes) and line width; the source takes no part.
  bool SameStyle(const ShapeBucketKey& other) const;
};
