/*
 * Wraps one host adjacency handle around the adjacency service table, which is looked up again on
 * each call. Build releases any earlier handle before asking the host for a new one. The queries
 * fill their outputs with -1 or 0 before asking the host. Release and the destructor give the
 * handle back and null it.
 */
#include "host/HostAdjacency.h"

#include "host/HostServices.h"
#include "host/abi/AdjacencyServices.h"

namespace {
const HostAdjacencyServices* Family() { return HostServices().adjacency; }
}  // namespace

HostAdjacency::~HostAdjacency() { Release(); }

void HostAdjacency::Release() {
  if (handle_ && Family() && Family()->Free) Family()->Free(handle_);
  handle_ = nullptr;
}

bool HostAdjacency::Build(std::int32_t pointCount, const std::int32_t* polygons,
                          std::int32_t polygonCount, std::int32_t flags) {
  Release();
  // When the table or its Build slot is missing, handle_ stays null and Build answers false.
  if (Family() && Family()->Build) handle_ = Family()->Build(pointCount, polygons, polygonCount, flags);
  return handle_ != nullptr;
}

void HostAdjacency::EdgeNeighbours(std::int32_t a, std::int32_t b, std::int32_t* first,
                                   std::int32_t* second) const {
  // Setting -1 first means callers get "no neighbour" even when no handle or slot answers.
  if (first) *first = -1;
  if (second) *second = -1;
  if (handle_ && Family()->EdgeNeighbours) Family()->EdgeNeighbours(handle_, a, b, first, second);
}

const std::int32_t* HostAdjacency::PointPolygons(std::int32_t point, std::int32_t* count) const {
  if (count) *count = 0;
  if (!handle_ || !Family()->PointPolygons) return nullptr;
  return Family()->PointPolygons(handle_, point, count);
}
