#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Polygon adjacency services (table word 30). Polygons are four point indices a, b, c, d each,
// c == d for a triangle; a polygon's edges run a-b, b-c, c-d (quads), d-a (c-a for triangles).
struct HostAdjacencyServices {
  // A new adjacency over the mesh; null when it cannot be built. Flags are 0.
  HostAdjacencyData* (*Build)(std::int32_t pointCount, const std::int32_t* polygons,
                              std::int32_t polygonCount, std::int32_t flags);
  void (*Free)(HostAdjacencyData* adjacency);
  // The two polygons on edge a-b (either direction), -1 where there is none.
  void (*EdgeNeighbours)(const HostAdjacencyData* adjacency, std::int32_t a, std::int32_t b,
                         std::int32_t* first, std::int32_t* second);
  // The polygons that use the point, each once, in polygon order; null (and count 0) for a point
  // outside the mesh. The list belongs to the adjacency.
  const std::int32_t* (*PointPolygons)(const HostAdjacencyData* adjacency, std::int32_t point,
                                       std::int32_t* count);
};
