#include "platform/hostapp/Adjacency.h"

#include <algorithm>
#include <new>

#include "platform/hostapp/Memory.h"

namespace hostapp {
namespace {

// The distinct edges of polygon p as (smaller, larger) point pairs; degenerate edges (a == b)
// are left out.
int PolygonEdges(const std::int32_t* p, std::int32_t out[4][2]) {
  const int corners = p[2] == p[3] ? 3 : 4;
  // Distinct corners, as nearly every polygon has them, make distinct edges.
  const bool distinctCorners = p[0] != p[1] && p[0] != p[2] && p[1] != p[2] &&
                               (corners == 3 || (p[0] != p[3] && p[1] != p[3]));
  if (distinctCorners) {
    for (int k = 0; k < corners; ++k) {
      const std::int32_t a = p[k], b = p[k + 1 < corners ? k + 1 : 0];
      out[k][0] = std::min(a, b);
      out[k][1] = std::max(a, b);
    }
    return corners;
  }
  int n = 0;
  for (int k = 0; k < corners; ++k) {
    const std::int32_t a = p[k], b = p[(k + 1) % corners];
    if (a == b) continue;
    out[n][0] = std::min(a, b);
    out[n][1] = std::max(a, b);
    bool repeated = false;
    for (int m = 0; m < n; ++m) repeated |= out[m][0] == out[n][0] && out[m][1] == out[n][1];
    if (!repeated) ++n;
  }
  return n;
}

// Fills the point rows: every polygon once per distinct point.
void BuildPointRows(HostAdjacencyData& adj, std::int32_t pointCount, const std::int32_t* polygons,
                    std::int32_t polygonCount) {
  adj.pointStart.assign(static_cast<std::size_t>(pointCount) + 1, 0);
  auto distinct = [&](const std::int32_t* p, int k) {
    for (int m = 0; m < k; ++m) if (p[m] == p[k]) return false;
    return true;
  };
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const std::int32_t* p = polygons + static_cast<std::size_t>(i) * 4;
    for (int k = 0; k < 4; ++k) if (distinct(p, k)) ++adj.pointStart[p[k] + 1];
  }
  for (std::int32_t v = 0; v < pointCount; ++v) adj.pointStart[v + 1] += adj.pointStart[v];
  adj.pointPolygons.resize(adj.pointStart[pointCount]);
  std::vector<std::int32_t> fill(adj.pointStart.begin(), adj.pointStart.end() - 1);
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const std::int32_t* p = polygons + static_cast<std::size_t>(i) * 4;
    for (int k = 0; k < 4; ++k) if (distinct(p, k)) adj.pointPolygons[fill[p[k]]++] = i;
  }
}

// A stable sort of one row's incidences by their other point. Most rows hold a handful of
// entries, for which insertion is quicker than a general sort and needs no buffer; a long row
// (the centre of a large fan) takes the general sort, as insertion would grow with its square.
template <typename It>
void SortByOtherPoint(It begin, It end) {
  if (end - begin > 16) {
    std::stable_sort(begin, end, [](const auto& x, const auto& y) { return x.first < y.first; });
    return;
  }
  for (It i = begin; i != end; ++i) {
    const auto item = *i;
    It j = i;
    for (; j != begin && item.first < (j - 1)->first; --j) *j = *(j - 1);
    *j = item;
  }
}

// Fills the edge rows, each edge once under its smaller point, with its first two polygons.
void BuildEdgeRows(HostAdjacencyData& adj, std::int32_t pointCount, const std::int32_t* polygons,
                   std::int32_t polygonCount) {
  // First every (edge, polygon) incidence under its smaller point, in polygon order ...
  std::vector<std::int32_t> start(static_cast<std::size_t>(pointCount) + 1, 0);
  std::int32_t e[4][2];
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const int n = PolygonEdges(polygons + static_cast<std::size_t>(i) * 4, e);
    for (int k = 0; k < n; ++k) ++start[e[k][0] + 1];
  }
  for (std::int32_t v = 0; v < pointCount; ++v) start[v + 1] += start[v];
  std::vector<std::pair<std::int32_t, std::int32_t>> incidences(start[pointCount]);  // other, polygon
  std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const int n = PolygonEdges(polygons + static_cast<std::size_t>(i) * 4, e);
    for (int k = 0; k < n; ++k) incidences[fill[e[k][0]]++] = {e[k][1], i};
  }
  // ... then each row's incidences merged by their other point.
  adj.edgeStart.assign(static_cast<std::size_t>(pointCount) + 1, 0);
  adj.edges.reserve(incidences.size());
  for (std::int32_t v = 0; v < pointCount; ++v) {
    auto begin = incidences.begin() + start[v], end = incidences.begin() + start[v + 1];
    SortByOtherPoint(begin, end);
    for (auto it = begin; it != end; ++it) {
      if (adj.edges.size() > static_cast<std::size_t>(adj.edgeStart[v]) && adj.edges.back().other == it->first) {
        if (adj.edges.back().second < 0) adj.edges.back().second = it->second;
        continue;
      }
      adj.edges.push_back({it->first, it->second, -1});
    }
    adj.edgeStart[v + 1] = static_cast<std::int32_t>(adj.edges.size());
  }
}

HostAdjacencyData* BuildService(std::int32_t pointCount, const std::int32_t* polygons,
                                std::int32_t polygonCount, std::int32_t) {
  return BuildAdjacency(pointCount, polygons, polygonCount);
}

void EdgeNeighboursService(const HostAdjacencyData* adj, std::int32_t a, std::int32_t b,
                           std::int32_t* first, std::int32_t* second) {
  std::int32_t p = -1, q = -1;
  const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
  const std::int32_t points = adj ? static_cast<std::int32_t>(adj->edgeStart.size()) - 1 : 0;
  if (adj && lo >= 0 && hi < points && lo != hi) {
    // A row is sorted by the other point and holds each edge once: the centre of a large fan
    // has an edge to every point of its rim, too many to walk for every lookup.
    const auto begin = adj->edges.begin() + adj->edgeStart[lo], end = adj->edges.begin() + adj->edgeStart[lo + 1];
    const auto it = std::lower_bound(begin, end, hi, [](const HostAdjacencyData::Edge& e, std::int32_t v) {
      return e.other < v;
    });
    if (it != end && it->other == hi) {
      p = it->first;
      q = it->second;
    }
  }
  if (first) *first = p;
  if (second) *second = q;
}

const std::int32_t* PointPolygonsService(const HostAdjacencyData* adj, std::int32_t point,
                                         std::int32_t* count) {
  const std::int32_t points = adj ? static_cast<std::int32_t>(adj->pointStart.size()) - 1 : 0;
  if (!adj || point < 0 || point >= points) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = adj->pointStart[point + 1] - adj->pointStart[point];
  return adj->pointPolygons.data() + adj->pointStart[point];
}

}  // namespace

HostAdjacencyData* BuildAdjacency(std::int32_t pointCount, const std::int32_t* polygons,
                                  std::int32_t polygonCount) {
  if (pointCount < 0 || polygonCount < 0 || (polygonCount > 0 && !polygons)) return nullptr;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(polygonCount) * 4; ++i) {
    if (polygons[i] < 0 || polygons[i] >= pointCount) return nullptr;
  }
  // The record itself comes from the host allocator, so tests can make a build fail.
  void* block = Allocate(sizeof(HostAdjacencyData));
  if (!block) return nullptr;
  auto* adj = new (block) HostAdjacencyData;
  try {
    BuildPointRows(*adj, pointCount, polygons, polygonCount);
    BuildEdgeRows(*adj, pointCount, polygons, polygonCount);
  } catch (const std::bad_alloc&) {
    FreeAdjacency(adj);
    return nullptr;
  }
  return adj;
}

void FreeAdjacency(HostAdjacencyData* adjacency) {
  if (!adjacency) return;
  adjacency->~HostAdjacencyData();
  Release(adjacency);
}

const HostAdjacencyServices* AdjacencyFamily() {
  static const HostAdjacencyServices family = {
      BuildService,
      FreeAdjacency,
      EdgeNeighboursService,
      PointPolygonsService,
  };
  return &family;
}

}  // namespace hostapp
