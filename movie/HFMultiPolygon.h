#pragma once
#include <cstddef>
#include <cstdint>

#include "movie/HFShape.h"

// A shape of several contours (an outline and its holes, or several line runs) in one
// definition, in the order they were made.
class HFMultiPolygon : public HFShape {
 public:
  HFMultiPolygon();
  ~HFMultiPolygon() override;

  // Appends an empty contour and makes it current. Without memory it answers false and no
  // contour is current, so the next SetContour cannot overwrite a finished one.
  bool NewContour();
  // Refills the current contour from the points (twips); no points change nothing.
  void SetContour(const IntPoint* points, std::int32_t count);

  void AddToFrame(FTagList& tags, PlacementBook* placements, std::int32_t frame) override;
  void ComputeBounds();

  std::size_t ContourCount() const { return contours_.Count(); }
  const HFContour* ContourAt(std::size_t i) const { return contours_[i]; }

 private:
  FArray<HFContour*> contours_;
  HFContour* current_ = nullptr;
  // The bounds of every contour, kept up to date by SetContour and ComputeBounds.
  FRect contourBounds_;
  bool contourSeeded_ = false;
};
