#pragma once
#include <cstddef>
#include <vector>

#include "bsp/BSPPolygon.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"

// Building blocks for beam-tree scenes, shared by the tests and the benchmarks: polygons from
// corner lists, edge planes through the eye, and a node count.

// A polygon through the corners in order, with its own plane, no owner.
inline BSPPolygon PolygonThrough(const std::vector<Point4>& corners) {
  Stack<BSPEdge> edges;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    BSPEdge e;
    e.from = corners[k];
    e.to = corners[(k + 1) % corners.size()];
    e.flags = EdgeSource;
    edges.Push(e);
  }
  BSPPolygon p = BSPPolygon::FromEdges(edges, BSPPolygon());
  p.CalcPlane();
  return p;
}

namespace beamtree {

inline Point4 P(double x, double y, double z) { return Point4::Make(x, y, z, 1); }

// Every edge gets its plane through the eye, computed for the edge's two ends in one fixed
// order, so that an edge shared by two faces gets the very same plane for both, up to the sign,
// as the polygon objects give them.
inline void SetSharedEdgePlanes(BSPPolygon& p, const BSPView& view) {
  auto before = [](const Point4& a, const Point4& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  };
  for (int k = 0; k < p.edges.count; ++k) {
    BSPEdge& e = p.edges.data[k];
    if (before(e.from, e.to)) {
      view.SetEdgePlane(e, p.centre);
      continue;
    }
    BSPEdge reversed = e;
    reversed.Flip();
    if (view.SetEdgePlane(reversed, p.centre)) {
      const Point4& q = reversed.beamPlane;
      e.beamPlane = Point4::Make(-q.x, -q.y, -q.z, -q.w);
    }
  }
}

inline int CountNodes(const BSPTree& tree) {
  int n = 0;
  std::vector<const BSPNode*> todo;
  if (tree.node) todo.push_back(tree.node);
  while (!todo.empty()) {
    const BSPNode* node = todo.back();
    todo.pop_back();
    ++n;
    if (node->Front().node) todo.push_back(node->Front().node);
    for (int k = 0; k < node->planeCount; ++k)
      if (node->Planes()[k].outside.node) todo.push_back(node->Planes()[k].outside.node);
  }
  return n;
}

}  // namespace beamtree
