#pragma once
#include <cstdint>
#include <vector>

#include "host/abi/AdjacencyServices.h"

// Polygon adjacency over a mesh of four point indices per polygon (c == d for a triangle): the
// polygons on each edge and the polygons around each point. Both lists are kept in compressed
// rows by point, so a query looks only at the edges of one point, and an edge row is sorted by its
// other point, so an edge is found by bisection.
struct HostAdjacencyData {
  struct Edge {
    std::int32_t other;         // the edge's larger point index; the row is the smaller
    std::int32_t first = -1;    // the polygons on the edge in polygon order, -1 for none
    std::int32_t second = -1;
  };
  std::vector<std::int32_t> edgeStart;   // per point: its first entry in edges; one more at the end
  std::vector<Edge> edges;
  std::vector<std::int32_t> pointStart;  // per point: its first entry in pointPolygons
  std::vector<std::int32_t> pointPolygons;
};

namespace hostapp {

// Builds the adjacency, or answers null when an index lies outside 0 .. pointCount - 1, a count
// is negative, or memory runs out.
HostAdjacencyData* BuildAdjacency(std::int32_t pointCount, const std::int32_t* polygons,
                                  std::int32_t polygonCount);
void FreeAdjacency(HostAdjacencyData* adjacency);

const HostAdjacencyServices* AdjacencyFamily();

}  // namespace hostapp
