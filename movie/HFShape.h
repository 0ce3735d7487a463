#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/Vectors.h"
#include "movie/HFObject.h"
#include "movie/Twips.h"
#include "platform/swfkit/FArray.h"
#include "platform/swfkit/FRect.h"

class FDTDefineShape3;

// Whether a shape's area is filled: with no fill it is a line drawing only.
enum class FillType : std::int32_t { None = 0, Solid = 1 };

// One record of a contour: the first holds the absolute start point (straight = 0), every
// further one a straight edge (dx, dy) in twips.
struct ContourEdge {
  std::uint8_t straight = 0;
  std::int32_t dx = 0, dy = 0;
};

// A contour: its start point and edges.
struct HFContour : HostAllocated {
  FArray<ContourEdge> records;

  // Replaces the records by the start point points[0] and the edges to every further point.
  // Points are clamped to the twips a shape may use. False (the contour left empty) without
  // memory.
  bool Fill(const IntPoint* points, std::int32_t count);
  // Widens bounds by every point the walk from the start reaches; `seeded` tells whether the
  // bounds hold a point yet.
  void WidenBounds(FRect& bounds, bool& seeded) const;
};

// A flat-coloured area and/or line drawing. Callers set the colours through the setters (which
// make the next addition define the shape anew) and write layerKey, lineWidth and fillType
// directly.
class HFShape : public HFObject {
 public:
  HFShape(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax);

  void SetLineColor(const RGBA& colour);
  void SetFillColor(const RGBA& colour);
  void SetBounds(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax);

  FRect bounds;
  std::int32_t lineWidth = 20;  // twips; 0 or less: no line style
  RGBA lineColour;
  std::int32_t lineIndex = 1;
  std::int32_t fillIndex = 1;
  FillType fillType = FillType::Solid;
  RGBA fillColour{255, 255, 255, 255};

 protected:
  // The styles of the definition: a solid fill for FillType::Solid, a line style for a positive
  // lineWidth, then closes them.
  void AddStyles(FDTDefineShape3& definition);
  // Adds the shape: when not defined, a DefineShape3 of every non-empty contour (a style change
  // to its start with the fill and line indices, then its edges) and one End record; then the
  // placement. A definition that cannot be made completely is left out, and
  // so is the placement that would name it.
  void DefineAndPlace(FTagList& tags, PlacementBook* placements, std::int32_t frame, HFContour* const* contours,
                      std::size_t count);
  // The bounds of the walks of the non-empty contours, all 0 when there is none.
  void BoundsOf(HFContour* const* contours, std::size_t count);
};
