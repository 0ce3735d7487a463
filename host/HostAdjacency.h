#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "host/abi/Handles.h"

// The host's polygon adjacency over one mesh (four point indices per polygon, c == d for a
// triangle). Made empty; Build asks the host for the structure, the destructor gives it back.
class HostAdjacency : public HostAllocated {
 public:
  HostAdjacency() = default;
  ~HostAdjacency();
  HostAdjacency(const HostAdjacency&) = delete;
  HostAdjacency& operator=(const HostAdjacency&) = delete;

  // Builds over the mesh, replacing an earlier build; false when the host cannot (an index out of
  // range, no memory). Flags are 0.
  [[nodiscard]] bool Build(std::int32_t pointCount, const std::int32_t* polygons, std::int32_t polygonCount,
                           std::int32_t flags = 0);
  bool IsBuilt() const { return handle_ != nullptr; }

  // The two polygons on edge a-b, -1 where there is none (both -1 before a build).
  void EdgeNeighbours(std::int32_t a, std::int32_t b, std::int32_t* first, std::int32_t* second) const;
  // The polygons around the point and their count; null and 0 for none or before a build.
  const std::int32_t* PointPolygons(std::int32_t point, std::int32_t* count) const;

 private:
  void Release();
  HostAdjacencyData* handle_ = nullptr;
};
