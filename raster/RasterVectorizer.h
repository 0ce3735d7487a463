#pragma once
#include <cstdint>

#include "export/FrameConverter.h"

// Turns the frame converter's depth raster back into vector shapes, after the colour pass.
//
// Both stages split the raster into 4-connected regions, scanned in row-major order, and walk
// the pixel-edge border of a region clockwise on screen (east along the top), keeping the
// outside on the left. Every region starts at its first pixel in row-major order, the left-most
// pixel of its top row. Both test for a stop once per raster row and move the progress meter
// over their percentage range. Worker thread only.
class RasterVectorizer {
 public:
  // Contour corners of the filled regions lie this far from the centre of the pixel they turn
  // at, so neighbouring regions overlap by half a pixel and no background shows between them.
  static constexpr double kFillCornerOffset = 0.75;
  // Border lines run exactly along the pixel edges.
  static constexpr double kBorderCornerOffset = 0.5;
  // End points closer than this on every axis are chained into one border line.
  static constexpr double kChainTolerance = 1e-4;
  static constexpr std::int32_t kBorderLineWidth = 20;   // twips
  static constexpr std::uint8_t kFillAlpha = 255;

  // Regions of exactly equal bitmap colour. A region whose first pixel belongs to an object (its
  // identity is not the background's) becomes one filled shape without outline, in the region's
  // colour: its smoothed outer contour and then, in the row-major order of their first pixels,
  // its holes (the parts of the rest of the raster it encloses) run counter-clockwise. Shapes
  // are appended in the row-major order of the regions' first pixels.
  // Answers 1; 0 when a stop was requested, the shapes made so far staying in the list, or when
  // memory ran out (the out-of-memory flag is then set).
  static std::int32_t VectorizeFillRegions(FrameConverter& converter, ShapeList& shapes,
                                           std::int32_t from, std::int32_t to);

  // Regions of equal object identity. Draws a line, in the settings' line colour, one pixel
  // wide, wherever two object regions share a border run from corner to corner, except on or
  // beside pixels the coverage mask holds (silhouettes drawn earlier). A border against the
  // background, or one that only the enclosed region walks, gives no line.
  // Answers 1; 0 when a stop was requested (nothing appended then) or memory ran out (the
  // out-of-memory flag is then set).
  static std::int32_t VectorizeOutlines(FrameConverter& converter, ShapeList& shapes,
                                        std::int32_t from, std::int32_t to);
};
