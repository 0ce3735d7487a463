#pragma once
#include "bsp/BSPPolygon.h"
#include "foundation/Vectors.h"

// True when the eye lies so far behind the host polygon with these corners (world points, in
// corner order) that whatever plane its listing gives it turns away from the eye: the plane of a
// triangle, the plane of a flat quad, and the planes of both triangles on either diagonal of a
// quad that is not flat. Such a polygon is dropped when back faces are, so it need not be made.
// False for anything close to edge-on, for slivers and for edges tiny against the coordinates:
// those are left to the listing's own planes.
bool IsClearlyTurnedAway(const Point4* points, const PolygonCorners& corners, const Point4& eye);
