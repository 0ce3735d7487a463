#include "movie/HFPolygon.h"

HFPolygon::HFPolygon(const IntPoint* points, std::int32_t count) : HFShape(0, 0, 0, 0) {
  contour_.Fill(points, count);
  ComputeBounds();
}

void HFPolygon::AddToFrame(FTagList& tags, HFAnimation* movie) {
  HFContour* const contours[1] = {&contour_};
  DefineAndPlace(tags, movie, contours, 1);
}

void HFPolygon::ComputeBounds() {
  HFContour* const contours[1] = {&contour_};
  BoundsOf(contours, 1);
}
