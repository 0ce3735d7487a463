#include "bsp/BSPPolygon.h"
#include "bsp/BSPView.h"
#include "bsp/Geometry.h"

using geom::Dot;
using geom::Negated;
using geom::Unit;
using geom::XYZ;

void BSPPolygon::ComputeEdgePlanes(const BSPView* view, const HostAdjacency& adjacency,
                                   std::int32_t ownIndex, const Stack<BSPPolygon*>& list) {
  if (!view->IsEyeInFront(plane)) Flip();
  const std::int32_t pairs[4][2] = {{corners.a, corners.b},
                                    {corners.b, corners.c},
                                    {corners.c, corners.IsTriangle() ? corners.a : corners.d},
                                    {corners.d, corners.a}};
  const std::int32_t paired = corners.IsTriangle() ? 3 : 4;
  for (std::int32_t k = 0; k < edges.count; ++k) {
    BSPEdge& edge = edges.data[k];
    Point4 own;
    if (!view->EdgePlane(edge, centre, own)) continue;
    edge.beamPlane = own;
    if (k >= paired) continue;
    const std::int32_t x = pairs[k][0], y = pairs[k][1];
    const std::int32_t nb = NeighbourAcrossEdge(ownIndex, adjacency, x, y);
    Point4 shared;
    if (nb == -1 || nb >= ownIndex || nb >= list.count || !list.data[nb] ||
        !list.data[nb]->EdgePlaneOfCorners(x, y, shared)) {
      continue;
    }
    // The neighbour's plane for the edge, turned to agree with this polygon's own; a tie takes
    // the negation.
    const DVector u = Normalize(XYZ(own));
    const Point4 negated = Negated(shared);
    edge.beamPlane = Dot(Unit(XYZ(shared)), u) > Dot(Unit(XYZ(negated)), u) ? shared : negated;
  }
}
