#include "bsp/BSPPolygon.h"
#include "bsp/BSPView.h"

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
    // The neighbour across the edge has its plane already: this polygon takes it, turned to agree
    // with its own, so that the two meet the same plane exactly.
    Point4 shared;
    bool hasShared = false;
    if (k < paired) {
      const std::int32_t x = pairs[k][0], y = pairs[k][1];
      const std::int32_t nb = NeighbourAcrossEdge(ownIndex, adjacency, x, y);
      hasShared = nb != -1 && nb < ownIndex && nb < list.count && list.data[nb] &&
                  list.data[nb]->EdgePlaneOfCorners(x, y, shared);
    }
    // Its own plane is then needed only for the turn, and mostly the cross product tells that.
    if (hasShared) {
      const std::int32_t turn = view->TurnOfEdgePlane(edge, shared);
      if (turn != 0) {
        edge.beamPlane = turn > 0 ? shared : Negated(shared);
        continue;
      }
    }
    Point4 own;
    if (!view->EdgePlane(edge, centre, own)) continue;
    edge.beamPlane = own;
    if (!hasShared) continue;
    // A tie takes the negation.
    const DVector u = Normalize(XYZ(own));
    const Point4 negated = Negated(shared);
    edge.beamPlane = Dot(Unit(XYZ(shared)), u) > Dot(Unit(XYZ(negated)), u) ? shared : negated;
  }
}
