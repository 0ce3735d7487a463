/*
 * Turns point lists into contours stored as an absolute start point plus relative straight edges
 * in twips, finds bounds by walking those edges, and writes a shape's styles and contours as one
 * DefineShape3 tag. DefineAndPlace builds the definition only while `defined` is 0 and places the
 * shape on every call. The colour setters reset `defined`, so the next call builds the definition
 * again with the new colour.
 */
#include "movie/HFShape.h"

#include "export/OutOfMemory.h"
#include "movie/PlacementBook.h"
#include "platform/swfkit/FDTDefineShape3.h"
#include "platform/swfkit/FTagList.h"

bool HFContour::Fill(const IntPoint* points, std::int32_t count) {
  records.Truncate(0);
  if (!points || count <= 0) return true;
  // Reserving first means a failure returns false with the records already truncated to empty.
  if (!records.Reserve(static_cast<std::size_t>(count))) return false;
  // Each edge is the difference of two clamped points, so the walk from the start gives back
  // exactly the clamped points. For example, (0,0), (100,50), (40,50) become {0,0,0}, {1,100,50},
  // {1,-60,0}.
  IntPoint previous{ClampTwips(points[0].x), ClampTwips(points[0].y)};
  records.Push(ContourEdge{0, previous.x, previous.y});
  for (std::int32_t i = 1; i < count; ++i) {
    const IntPoint p{ClampTwips(points[i].x), ClampTwips(points[i].y)};
    records.Push(ContourEdge{1, p.x - previous.x, p.y - previous.y});
    previous = p;
  }
  return true;
}

void HFContour::WidenBounds(FRect& bounds, bool& seeded) const {
  if (records.IsEmpty()) return;
  // The first record is absolute and each later one is added onto it, so (x, y) visits every point
  // in turn.
  std::int32_t x = records[0].dx, y = records[0].dy;
  // `seeded` is shared across the contours of one call, so only the first non-empty contour seeds
  // the rect.
  if (!seeded) {
    bounds = FRect{x, x, y, y};
    seeded = true;
  }
  for (std::size_t i = 0; i < records.Count(); ++i) {
    if (i > 0) {
      x += records[i].dx;
      y += records[i].dy;
    }
    if (x < bounds.xmin) bounds.xmin = x;
    if (x > bounds.xmax) bounds.xmax = x;
    if (y < bounds.ymin) bounds.ymin = y;
    if (y > bounds.ymax) bounds.ymax = y;
  }
}

HFShape::HFShape(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax)
    : bounds{xmin, xmax, ymin, ymax} {}

void HFShape::SetLineColor(const RGBA& colour) {
  lineColour = colour;
  defined = 0;
}

void HFShape::SetFillColor(const RGBA& colour) {
  fillColour = colour;
  defined = 0;
}

void HFShape::SetBounds(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax) {
  bounds = FRect{xmin, xmax, ymin, ymax};
}

void HFShape::AddStyles(FDTDefineShape3& definition) {
  // When a style is not added, its index keeps its previous value, which is 1 by default.
  if (fillType == FillType::Solid) {
    const FSwfColor c = FSwfColor::Rgba(fillColour.r, fillColour.g, fillColour.b, fillColour.a);
    fillIndex = static_cast<std::int32_t>(definition.AddFill(FFillStyleSolid{c}));
  }
  if (lineWidth > 0) {
    const FSwfColor c = FSwfColor::Rgba(lineColour.r, lineColour.g, lineColour.b, lineColour.a);
    lineIndex = static_cast<std::int32_t>(definition.AddLine(FLineStyle::Make(lineWidth, c)));
  }
  definition.CloseStyles();
}

void HFShape::DefineAndPlace(FTagList& tags, PlacementBook* placements, std::int32_t frame,
                             HFContour* const* contours, std::size_t count) {
  if (!defined) {
    // A shape whose definition cannot be made would be missing from its frame: that is a frame
    // lost for want of memory, and the export stops after it.
    auto* definition = new FDTDefineShape3(bounds);
    if (!definition) {
      SetOutOfMemory();
      return;
    }
    // Without an id, the placement book ends the movie before this frame, and this shape gets no
    // placement.
    if (!definition->HasCharacterId()) {
      delete definition;
      if (placements) placements->NoCharacterIdLeft(frame);
      return;
    }
    AddStyles(*definition);
    for (std::size_t c = 0; c < count; ++c) {
      const HFContour* contour = contours[c];
      if (!contour || contour->records.IsEmpty()) continue;
      FShapeRecChange start;
      start.hasMoveTo = true;
      // The first record's dx and dy are the contour's absolute start, used here as the move-to.
      start.moveX = contour->records[0].dx;
      start.moveY = contour->records[0].dy;
      start.hasFill1 = true;
      start.fill1 = static_cast<std::uint32_t>(fillIndex);
      start.hasLine = true;
      start.line = static_cast<std::uint32_t>(lineIndex);
      definition->AddRecord(start);
      for (std::size_t i = 1; i < contour->records.Count(); ++i)
        definition->AddRecord(FShapeRecEdgeStraight(contour->records[i].dx, contour->records[i].dy));
    }
    definition->AddRecord(FShapeRecEnd());
    const std::uint16_t id = definition->GetCharacterId();
    // If an incomplete definition is given up here, it is not placed. Because `defined` stays 0, a
    // later call tries again.
    if (!definition->IsComplete()) {
      delete definition;
      SetOutOfMemory();
      return;
    }
    if (!tags.Add(definition)) {
      SetOutOfMemory();
      return;
    }
    characterId = id;
    defined = 1;
  }
  // Every call places the shape under the characterId already defined.
  Place(tags, placements, frame, 0);
}

void HFShape::BoundsOf(HFContour* const* contours, std::size_t count) {
  FRect b;
  bool seeded = false;
  for (std::size_t c = 0; c < count; ++c)
    if (contours[c]) contours[c]->WidenBounds(b, seeded);
  SetBounds(b.xmin, b.ymin, b.xmax, b.ymax);
}
