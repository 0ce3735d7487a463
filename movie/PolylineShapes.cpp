#include "export/OutOfMemory.h"
#include "host/HostGeneral.h"
#include "movie/HFMultiPolygon.h"
#include "movie/HFPolygon.h"
#include "movie/PolylineTools.h"
#include "movie/Twips.h"

namespace {
// The polyline's points in twips, in a block from the host (release with HostFree); null
// without memory.
IntPoint* ToTwips(const Polyline& p) {
  auto* points = static_cast<IntPoint*>(HostAlloc(static_cast<std::size_t>(p.count) * sizeof(IntPoint)));
  if (!points) {
    SetOutOfMemory();  // the shape would be missing from its frame
    return nullptr;
  }
  for (std::int32_t i = 0; i < p.count; ++i) points[i] = TwipsFromPixels(p.data[i]);
  return points;
}
}  // namespace

HFPolygon* PolylineToHFPolygon(const Polyline& p) {
  if (p.count <= 0) return nullptr;
  IntPoint* points = ToTwips(p);
  if (!points) return nullptr;
  auto* shape = new HFPolygon(points, p.count);
  HostFree(points);
  if (!shape || shape->RecordCount() != p.count) {  // it, or its contour, found no memory
    delete shape;
    SetOutOfMemory();
    return nullptr;
  }
  return shape;
}

void AddPolylineContour(const Polyline& p, HFMultiPolygon* shape) {
  if (!shape || p.count <= 0) return;
  IntPoint* points = ToTwips(p);
  if (!points) return;
  shape->SetContour(points, p.count);
  HostFree(points);
  // The contour just made takes the points; without room for them it stays empty.
  const std::size_t n = shape->ContourCount();
  if (n == 0 || shape->ContourAt(n - 1)->records.Count() != static_cast<std::size_t>(p.count))
    SetOutOfMemory();
}

HFMultiPolygon* PolylineToHFMultiPolygon(const Polyline& p) {
  if (p.count <= 0) return nullptr;
  auto* shape = new HFMultiPolygon;
  if (!shape) {
    SetOutOfMemory();
    return nullptr;
  }
  AddPolylineContour(p, shape);
  if (shape->ContourCount() != 1 || shape->ContourAt(0)->records.Count() != static_cast<std::size_t>(p.count)) {
    delete shape;
    SetOutOfMemory();
    return nullptr;
  }
  return shape;
}

HFMultiPolygon* PolylinesToShape(PolylineList* list, std::int32_t closed) {
  if (!list || list->count == 0) return nullptr;
  list->DestroyWhere([&](Polyline& p) {
    SimplifyPolyline(p, closed);
    return !IsValidPolyline(p);
  });
  HFMultiPolygon* shape = list->count > 0 ? PolylineToHFMultiPolygon(*list->data[0]) : nullptr;
  for (std::int32_t i = 1; shape && i < list->count; ++i) {
    if (!shape->NewContour()) {
      SetOutOfMemory();  // the rest of the polylines would be missing from the shape
      break;
    }
    AddPolylineContour(*list->data[i], shape);
  }
  list->DestroyAll();
  return shape;
}
