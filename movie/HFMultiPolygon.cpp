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
  current_->Fill(points, count);
  ComputeBounds();
}

void HFMultiPolygon::AddToFrame(FTagList& tags, HFAnimation* movie) {
  DefineAndPlace(tags, movie, contours_.Data(), contours_.Count());
}

void HFMultiPolygon::ComputeBounds() { BoundsOf(contours_.Data(), contours_.Count()); }
