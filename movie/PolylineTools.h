#pragma once
// The tools that turn loose line pieces and traced point chains (pixels) into shape contours
// (twips). They keep no state and report nothing: what they cannot use they drop or leave.

#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"
#include "movie/Polyline.h"

class HFMultiPolygon;
class HFPolygon;

// Joins pieces whose end points match within tol on every axis into polylines, always taking
// the straightest continuation; the pieces are taken off `segments` (from its end) and the
// polylines appended to `list`. A chain whose ends meet stays open.
void ChainSegments(Stack<LineSegment>& segments, PolylineList& list, double tol);

// Removes points within 0.25 pixels of the chord past them (spikes kept), then, if the
// polyline is still no valid contour, merges neighbours equal in twips. `closed` has no effect.
void SimplifyPolyline(Polyline& p, std::int32_t closed);

// How far the averaging of SmoothPolyline may move one point: on each axis whose side is not 0
// the point stays at `limit` or beyond it in that direction (side +1: the coordinate is at
// least the limit's, -1: at most). A traced contour keeps the pixels it encloses this way.
struct SmoothingBound {
  DVector limit;
  std::int8_t sideX = 0, sideY = 0;
};

// Averages every point that lies within 2.3 pixels of a neighbour with both neighbours (around
// the ends when closed; open ends stay), then removes points within 0.5 pixels of the chord.
// With bounds (one per point, in the polyline's order) each averaged point is first held to its
// bound. Closed polylines under 5 points and open ones under 3 are left as they are.
void SmoothPolyline(Polyline& p, std::int32_t closed, const SmoothingBound* bounds = nullptr);

void ReversePolyline(Polyline& p);

// 1 when the polyline can become a contour: at least 2 points, not just a point and its own
// repetition, and no two neighbours equal in twips. Else 0.
std::int32_t IsValidPolyline(const Polyline& p);

// Destroys the polylines under 2 points (3 when closed) or whose bounding box diagonal is below
// `minimum` pixels; the others keep their order.
void DropSmallPolylines(PolylineList& list, double minimum, std::int32_t closed);

// Shapes with the points in twips; null for an empty polyline or without memory.
HFPolygon* PolylineToHFPolygon(const Polyline& p);
HFMultiPolygon* PolylineToHFMultiPolygon(const Polyline& p);
// Sets the shape's current contour to the polyline's points in twips.
void AddPolylineContour(const Polyline& p, HFMultiPolygon* shape);

// One shape of every polyline of the list that is a valid contour after SimplifyPolyline, in
// list order, or null when none is; the list is emptied (every polyline destroyed) either way.
HFMultiPolygon* PolylinesToShape(PolylineList* list, std::int32_t closed);
