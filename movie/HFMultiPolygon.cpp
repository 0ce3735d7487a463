#include "movie/HFMultiPolygon.h"

HFMultiPolygon::HFMultiPolygon() : HFShape(0, 0, 0, 0) {
  NewContour();
  ComputeBounds();
}

HFMultiPolygon::~HFMultiPolygon() {
  for (std::size_t i = 0; i < contours_.Count(); ++i) delete contours_[i];
}

bool HFMultiPolygon::NewContour() {
  current_ = nullptr;
  auto* contour = new HFContour;
  if (!contour) return false;
  if (!contours_.Push(contour)) {
    delete contour;
    return false;
  }
  current_ = contour;
  return true;
}

void HFMultiPolygon::SetContour(const IntPoint* points, std::int32_t count) {
  if (!points || count <= 0 || !current_) return;
  const bool wasEmpty = current_->records.IsEmpty();
  current_->Fill(points, count);
  // A shape of many contours (a region with thousands of holes) is built one contour at a
  // time: a contour filled for the first time only widens the bounds of the others.
  if (!wasEmpty) {
    ComputeBounds();
    return;
  }
  current_->WidenBounds(contourBounds_, contourSeeded_);
  SetBounds(contourBounds_.xmin, contourBounds_.ymin, contourBounds_.xmax, contourBounds_.ymax);
}

void HFMultiPolygon::AddToFrame(FTagList& tags, PlacementBook* placements, std::int32_t frame) {
  DefineAndPlace(tags, placements, frame, contours_.Data(), contours_.Count());
}

void HFMultiPolygon::ComputeBounds() {
  contourBounds_ = FRect{};
  contourSeeded_ = false;
  for (std::size_t c = 0; c < contours_.Count(); ++c)
    if (contours_[c]) contours_[c]->WidenBounds(contourBounds_, contourSeeded_);
  SetBounds(contourBounds_.xmin, contourBounds_.ymin, contourBounds_.xmax, contourBounds_.ymax);
}
