/*
 * A single-contour shape: the contour is filled at construction and handed as a one-element array
 * to DefineAndPlace and BoundsOf.
 */
#include "movie/HFPolygon.h"

HFPolygon::HFPolygon(const IntPoint* points, std::int32_t count) : HFShape(0, 0, 0, 0) {
  contour_.Fill(points, count);
  ComputeBounds();
}

void HFPolygon::AddToFrame(FTagList& tags, PlacementBook* placements, std::int32_t frame) {
  HFContour* const contours[1] = {&contour_};
  DefineAndPlace(tags, placements, frame, contours, 1);
}

void HFPolygon::ComputeBounds() {
  HFContour* const contours[1] = {&contour_};
  BoundsOf(contours, 1);
}
