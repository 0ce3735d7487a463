#pragma once
#include <cstdint>

#include "movie/HFShape.h"

// A shape of one contour through the given points (twips), in order; the contour is not closed
// unless the last point repeats the first.
class HFPolygon : public HFShape {
 public:
  HFPolygon(const IntPoint* points, std::int32_t count);

  void AddToFrame(FTagList& tags, PlacementBook* placements, std::int32_t frame) override;
  void ComputeBounds();

  const HFContour& Contour() const { return contour_; }
  std::int32_t RecordCount() const { return static_cast<std::int32_t>(contour_.records.Count()); }

 private:
  HFContour contour_;
};
