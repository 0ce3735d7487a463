#pragma once
// Orders the loose projected line pieces of one bucket batch into point chains: closed contours
// for filled areas, open polylines for line drawings. Points are pixels with the camera depth in
// z, and every distance below is taken in 3D, depth included. Both operations consume their
// input stack (a piece used is removed from it), append to the output list, and stop when the
// export asks for a cancel (`settings` names the export; null never cancels).

#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"
#include "movie/Polyline.h"

struct ExportSettings;

// One possible continuation of a contour: the piece or open chain (index), its squared
// distance, the pseudo-angle of the turn, and which ends meet (1 where that end takes part).
struct OutlineCandidate {
  std::int32_t index = -1;
  double distance2 = 0.0;
  double angle = 360.0;
  std::int32_t thisFirst = 0, thisLast = 0, otherFirst = 0, otherLast = 0;
};

// Follows the directed pieces head to tail (a piece's a within tol of the chain's end) into
// closed contours; at a branch it takes, among the pieces that start exactly at the end, the
// sharpest turn towards the positive side, else the nearest. Chains that do not close are then
// joined by their nearest ends and closed. Every contour ends on its first point (within 1e-5).
// On a cancel, chains not yet output are discarded and the unused pieces stay in `pieces`.
void TraceFillContours(Stack<LineSegment>& pieces, PolylineList& out, double tol,
                       const ExportSettings* settings);
void TraceFillContoursFromVector(const Stack<LineSegment>& pieces, PolylineList& out, double tol,
                                 const ExportSettings* settings);

// Grows open polylines from both ends, always by the straightest continuation among the pieces
// with an end at the polyline's end itself, or when there is none, among those with an end within
// tol of it on every axis. A polyline never closes on itself.
// On a cancel the polylines made so far stay in `out` and the unused pieces in `pieces`, in order.
void ChainLinePolylines(Stack<LineSegment>& pieces, PolylineList& out, double tol,
                        const ExportSettings* settings);
void ChainLinePolylinesFromVector(const Stack<LineSegment>& pieces, PolylineList& out, double tol,
                                  const ExportSettings* settings);

// The rank of the turn from a chain arriving at its end (back points from the end back along the
// chain) into a piece running along `ahead`: 0 (turning straight back) to 180 (straight on) for
// turns to the positive side (back × ahead above 0), 180 to 360 for all others, so that every
// turn to the positive side ranks first and the sharpest of them lowest.
double OutlinePseudoAngle(const DVector& back, const DVector& ahead);
