/*
 * Flags a host polygon's edges as crease or hard by comparing unit normals with the polygons
 * across them. It also splits a non-planar quad along the diagonal that better matches its
 * neighbours. The caller supplies each edge's neighbour (-1 for none) and every host polygon's
 * normal, so these methods do no lookups of their own.
 */
#include "bsp/BSPPolyObj.h"
#include "bsp/CreaseRule.h"

namespace {

// Neighbours whose unit normals agree beyond this are coplanar enough to share no hard line.
constexpr double kCoplanarDot = 0.985;
// A quad whose corners lie this close to its plane (sum of squared distances) stays whole.
constexpr double kPlanarQuadError = 1e-20;

}  // namespace

float BSPPolyObj::CreaseLimit() const { return ::CreaseLimit(settings.lineStyle.creaseAngle); }

void BSPPolyObj::TestCrease(BSPEdge& edge, const DVector& u1, const DVector& u2,
                            float limit) const {
  if (IsCrease(u1, u2, limit)) {
    edge.flags |= EdgeCrease;
  } else {
    edge.flags &= ~EdgeCrease;
  }
}

void BSPPolyObj::MarkCreaseEdge(std::int32_t nb, std::int32_t i, const Stack<DVector>& normals,
                                float limit, BSPEdge& edge) const {
  if (nb != -1) TestCrease(edge, normals.data[i], normals.data[nb], limit);
}

void BSPPolyObj::MarkHardEdge(std::int32_t nb, std::int32_t i, const Stack<DVector>& normals,
                              BSPEdge& edge) const {
  // Every edge starts hard. Only merging coplanar neighbours can clear the flag, so a border edge
  // always stays hard.
  edge.flags |= EdgeHard;
  if (!settings.lineStyle.mergeCoplanar) return;
  if (nb != -1 && Dot(normals.data[nb], normals.data[i]) > kCoplanarDot) edge.flags &= ~EdgeHard;
}

std::int32_t BSPPolyObj::TriangulateQuad(const BSPPolygon& quad, BSPPolygon& t1, BSPPolygon& t2,
                                         const PolygonCorners& corners,
                                         const Stack<DVector>& normals,
                                         const std::int32_t across[4], float creaseLimit) const {
  if (quad.edges.count < 4) return 0;
  if (quad.PlanarityError(quad.plane) < kPlanarQuadError) return 0;

  const BSPEdge* e = quad.edges.data;
  const DVector q0 = XYZ(e[0].from), q1 = XYZ(e[1].from), q2 = XYZ(e[2].from),
                q3 = XYZ(e[3].from);
  // Triangle normals by the quad's own orientation: A and B across Q1-Q3, C and D across Q0-Q2.
  const DVector nA = Unit(Cross(Minus(q1, q0), Minus(q3, q0)));
  const DVector nB = Unit(Cross(Minus(q3, q2), Minus(q1, q2)));
  const DVector nC = Unit(Cross(Minus(q2, q1), Minus(q0, q1)));
  const DVector nD = Unit(Cross(Minus(q0, q3), Minus(q2, q3)));
  // Maps each edge k to the triangle that holds it. With Q1-Q3, edges 0 and 3 fall in A and edges
  // 1 and 2 in B. With Q0-Q2, edges 0 and 1 fall in C and edges 2 and 3 in D.
  const DVector* carrier1[4] = {&nA, &nB, &nB, &nA};
  const DVector* carrier2[4] = {&nC, &nC, &nD, &nD};

  double score1 = 0.0, score2 = 0.0;
  std::int32_t neighbours = 0;
  for (std::int32_t k = 0; k < 4; ++k) {
    const std::int32_t nb = across[k];
    if (nb == -1) continue;
    const DVector& m = normals.data[nb];
    const DVector d1 = Minus(m, *carrier1[k]), d2 = Minus(m, *carrier2[k]);
    // Adds the squared distance between the neighbour's normal and the normal of the triangle that
    // would hold the shared edge. For example, m (0,0,1) against (0,0.6,0.8) adds 0.36+0.04 =
    // 0.40.
    score1 += Dot(d1, d1);
    score2 += Dot(d2, d2);
    ++neighbours;
  }
  // Both scores share one divisor, so the division never changes which is smaller. With no
  // neighbours, or a tie, the Q1-Q3 diagonal is used.
  const bool secondDiagonal = neighbours > 0 && score2 / neighbours < score1 / neighbours;

  auto diagonal = [](const DVector& from, const DVector& to) {
    BSPEdge d;
    d.from = Point4::Make(from.x, from.y, from.z, 1.0);
    d.to = Point4::Make(to.x, to.y, to.z, 1.0);
    return d;
  };
  auto triangle = [&quad](const BSPEdge& a, const BSPEdge& b, const BSPEdge& c,
                          const PolygonCorners& ids) {
    BSPPolygon t = BSPPolygon::FromTriangle(a, b, c, quad.owner, quad.index, quad.colour);
    t.corners = ids;
    return t;
  };
  const std::int32_t a = corners.a, b = corners.b, c = corners.c, d = corners.d;
  if (!secondDiagonal) {
    // Each triangle keeps the quad's edge order with the diagonal second, which is why index 1 is
    // tested below. The corner ids repeat the third id in the fourth slot.
    t1 = triangle(e[0], diagonal(q1, q3), e[3], PolygonCorners{a, b, d, d});
    t2 = triangle(e[2], diagonal(q3, q1), e[1], PolygonCorners{c, d, b, b});
  } else {
    t1 = triangle(e[1], diagonal(q2, q0), e[0], PolygonCorners{b, c, a, a});
    t2 = triangle(e[3], diagonal(q0, q2), e[2], PolygonCorners{d, a, c, c});
  }
  if (settings.lineStyle.creases) {
    const DVector u1 = XYZ(t1.plane), u2 = XYZ(t2.plane);
    // The diagonal has no neighbour in the normals table, so its crease flag comes from the two
    // triangles' own planes.
    TestCrease(t1.edges.At(1), u1, u2, creaseLimit);
    TestCrease(t2.edges.At(1), u2, u1, creaseLimit);
  }
  return 1;
}
