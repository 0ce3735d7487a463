#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "host/HostAdjacency.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/Primitive.h"
#include "tests/support/HostFixture.h"

namespace {

class AdjacencyTest : public HostFixture {};

// The edges of polygon i as corner pairs.
std::vector<std::pair<int, int>> EdgesOf(const std::vector<std::int32_t>& polygons, int i) {
  const std::int32_t* p = &polygons[static_cast<std::size_t>(i) * 4];
  const int n = p[2] == p[3] ? 3 : 4;
  std::vector<std::pair<int, int>> edges;
  for (int k = 0; k < n; ++k) edges.push_back({p[k], p[(k + 1) % n]});
  return edges;
}

TEST_F(AdjacencyTest, EveryEdgeOfAClosedMeshHasTwoPolygons) {
  const hostapp::SceneMesh cube = hostapp::BuildPrimitiveMesh(hostapp::PrimitiveShape::Default(hostapp::PrimitiveKind::kCube));
  HostAdjacency adjacency;
  ASSERT_TRUE(adjacency.Build(cube.PointCount(), cube.polygons.data(), cube.PolygonCount()));
  for (int i = 0; i < cube.PolygonCount(); ++i) {
    for (auto [a, b] : EdgesOf(cube.polygons, i)) {
      std::int32_t first = 0, second = 0;
      adjacency.EdgeNeighbours(b, a, &first, &second);  // either direction
      EXPECT_TRUE(first == i || second == i);
      EXPECT_NE(first, -1);
      EXPECT_NE(second, -1);
      EXPECT_NE(first, second);
    }
  }
  std::int32_t count = 0;
  const std::int32_t* around = adjacency.PointPolygons(0, &count);
  ASSERT_NE(around, nullptr);
  EXPECT_EQ(count, 3);  // a box corner
}

// Round primitives of many segments: the centres of a cylinder's caps and the poles of a sphere
// have an edge to every point of their rim, far more than a short row holds. Every edge of these
// closed meshes has exactly the two polygons that have it, in polygon order.
TEST_F(AdjacencyTest, EveryEdgeOfARoundPrimitiveHasItsTwoPolygonsInOrder) {
  hostapp::PrimitiveShape cylinder = hostapp::PrimitiveShape::Default(hostapp::PrimitiveKind::kCylinder);
  cylinder.segments[0] = 200;
  hostapp::PrimitiveShape sphere = hostapp::PrimitiveShape::Default(hostapp::PrimitiveKind::kSphere);
  sphere.segments[0] = 96;
  for (const hostapp::PrimitiveShape& shape : {cylinder, sphere}) {
    const hostapp::SceneMesh mesh = hostapp::BuildPrimitiveMesh(shape);
    std::map<std::pair<int, int>, std::vector<std::int32_t>> owners;
    for (int i = 0; i < mesh.PolygonCount(); ++i)
      for (auto [a, b] : EdgesOf(mesh.polygons, i)) owners[{std::min(a, b), std::max(a, b)}].push_back(i);
    HostAdjacency adjacency;
    ASSERT_TRUE(adjacency.Build(mesh.PointCount(), mesh.polygons.data(), mesh.PolygonCount()));
    std::size_t longest = 0;
    for (const auto& [edge, polygons] : owners) {
      ASSERT_EQ(polygons.size(), 2u) << edge.first << "-" << edge.second;
      std::int32_t first = 0, second = 0;
      adjacency.EdgeNeighbours(edge.second, edge.first, &first, &second);
      EXPECT_EQ(first, polygons[0]) << edge.first << "-" << edge.second;
      EXPECT_EQ(second, polygons[1]) << edge.first << "-" << edge.second;
    }
    for (std::int32_t point = 0; point < mesh.PointCount(); ++point) {
      std::int32_t count = 0;
      adjacency.PointPolygons(point, &count);
      longest = std::max(longest, static_cast<std::size_t>(count));
    }
    EXPECT_GE(longest, 96u) << shape.segments[0];  // a fan's centre was among the points
  }
}

TEST_F(AdjacencyTest, BorderEdgesHaveOnePolygon) {
  // A 2 x 2 grid of quads: points 0..8 row by row.
  const std::vector<std::int32_t> grid = {0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7};
  HostAdjacency adjacency;
  ASSERT_TRUE(adjacency.Build(9, grid.data(), 4));
  std::int32_t first = 0, second = 0;
  adjacency.EdgeNeighbours(0, 1, &first, &second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, -1);
  adjacency.EdgeNeighbours(4, 1, &first, &second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  adjacency.EdgeNeighbours(0, 8, &first, &second);  // no such edge
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);

  std::int32_t count = 0;
  const std::int32_t* around = adjacency.PointPolygons(4, &count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<std::int32_t>(around, around + count), (std::vector<std::int32_t>{0, 1, 2, 3}));
  around = adjacency.PointPolygons(2, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(around[0], 1);
  EXPECT_EQ(adjacency.PointPolygons(9, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(AdjacencyTest, TrianglesAndDegenerateCornersCountEachPolygonOnce) {
  // Triangle 0 (c == d, closing edge 2-0) and polygon 1 with a == b: its edges are 0-2, 2-3
  // and 3-0, and no edge 0-0.
  const std::vector<std::int32_t> mesh = {0, 1, 2, 2, 0, 0, 2, 3};
  HostAdjacency adjacency;
  ASSERT_TRUE(adjacency.Build(4, mesh.data(), 2));
  std::int32_t first = 0, second = 0;
  adjacency.EdgeNeighbours(2, 0, &first, &second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  adjacency.EdgeNeighbours(0, 0, &first, &second);
  EXPECT_EQ(first, -1);
  std::int32_t count = 0;
  adjacency.PointPolygons(0, &count);
  EXPECT_EQ(count, 2);
}

// Random meshes over few points, so that edges are shared by more than two polygons and corners
// repeat (degenerate edges, polygons touching an edge twice), and random fans, whose centre (put
// at any corner, under any point number) has edges to many points: every edge's first two
// polygons and every point's polygons are those found by looking at each polygon in turn.
TEST_F(AdjacencyTest, MatchesLookingAtEveryPolygon) {
  std::mt19937 random(5);
  for (int round = 0; round < 220; ++round) {
    const bool fan = round >= 200;
    const int points = fan ? 40 + round % 7 : 3 + round % 9, polygonCount = fan ? 90 : 1 + round % 23;
    std::uniform_int_distribution<int> point(0, points - 1), kind(0, 3);
    const std::int32_t centre = point(random);
    std::vector<std::int32_t> mesh;
    for (int i = 0; i < polygonCount; ++i) {
      std::int32_t a = point(random), b = point(random), c = point(random);
      const bool triangle = kind(random) == 0;
      if (fan) (kind(random) == 0 ? a : kind(random) == 0 ? b : c) = centre;
      mesh.insert(mesh.end(), {a, b, c, triangle ? c : point(random)});
    }
    HostAdjacency adjacency;
    ASSERT_TRUE(adjacency.Build(points, mesh.data(), polygonCount));
    SCOPED_TRACE(round);
    for (int x = 0; x < points; ++x) {
      std::vector<std::int32_t> around;
      for (int i = 0; i < polygonCount; ++i) {
        const std::int32_t* p = &mesh[static_cast<std::size_t>(i) * 4];
        if (std::find(p, p + 4, x) != p + 4) around.push_back(i);
      }
      std::int32_t count = -1;
      const std::int32_t* got = adjacency.PointPolygons(x, &count);
      ASSERT_EQ(count, static_cast<std::int32_t>(around.size())) << "point " << x;
      EXPECT_TRUE(count == 0 || std::equal(around.begin(), around.end(), got)) << "point " << x;
      for (int y = 0; y < points; ++y) {
        std::vector<std::int32_t> on;
        for (int i = 0; i < polygonCount && x != y; ++i) {
          for (auto [a, b] : EdgesOf(mesh, i)) {
            if ((a == x && b == y) || (a == y && b == x)) {
              on.push_back(i);
              break;
            }
          }
        }
        std::int32_t first = 0, second = 0;
        adjacency.EdgeNeighbours(x, y, &first, &second);
        EXPECT_EQ(first, on.size() > 0 ? on[0] : -1) << x << "-" << y;
        EXPECT_EQ(second, on.size() > 1 ? on[1] : -1) << x << "-" << y;
      }
    }
  }
}

TEST_F(AdjacencyTest, RefusesBadMeshesAndFailedAllocations) {
  const std::vector<std::int32_t> outOfRange = {0, 1, 7, 7};
  HostAdjacency adjacency;
  EXPECT_FALSE(adjacency.Build(3, outOfRange.data(), 1));
  EXPECT_FALSE(adjacency.Build(-1, nullptr, 0));
  std::int32_t first = 0, second = 0;
  adjacency.EdgeNeighbours(0, 1, &first, &second);
  EXPECT_EQ(first, -1);

  const std::vector<std::int32_t> triangle = {0, 1, 2, 2};
  hostapp::FailAllAllocations();
  EXPECT_FALSE(adjacency.Build(3, triangle.data(), 1));
  hostapp::ResetAllocationFaults();
  EXPECT_TRUE(adjacency.Build(3, triangle.data(), 1));
}

}  // namespace
