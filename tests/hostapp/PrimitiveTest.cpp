#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/hostapp/Adjacency.h"
#include "platform/hostapp/Primitive.h"

namespace {

using hostapp::PrimitiveKind;
using hostapp::PrimitiveShape;
using hostapp::SceneMesh;

struct V {
  double x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Point(const SceneMesh& m, std::int32_t i) { return {m.points[i * 3], m.points[i * 3 + 1], m.points[i * 3 + 2]}; }

struct Shape {
  const char* name;
  PrimitiveShape shape;
  bool closed;
};

PrimitiveShape Make(PrimitiveKind kind, std::int32_t s0, std::int32_t s1, std::int32_t s2, bool caps = true) {
  PrimitiveShape s = PrimitiveShape::Default(kind);
  s.segments[0] = s0;
  s.segments[1] = s1;
  s.segments[2] = s2;
  s.caps = caps;
  return s;
}

class PrimitiveMeshes : public ::testing::TestWithParam<Shape> {};

// Where "outward" points from for each kind: the centre for the convex shapes, the pipe's
// centre circle for the torus, straight up for the plane.
V OutwardAt(const PrimitiveShape& s, V centroid) {
  switch (s.kind) {
    case PrimitiveKind::kPlane: return {0, 1, 0};
    case PrimitiveKind::kTorus: {
      const double r = std::hypot(centroid.x, centroid.z);
      return Sub(centroid, {centroid.x * s.radius / r, 0.0, centroid.z * s.radius / r});
    }
    default: return centroid;
  }
}

TEST_P(PrimitiveMeshes, AreWoundOutwardsAndClosedWhereTheShapeIs) {
  const PrimitiveShape& s = GetParam().shape;
  const SceneMesh mesh = hostapp::BuildPrimitiveMesh(s);
  EXPECT_EQ(mesh.PolygonCount(), s.PolygonCount());
  for (std::int32_t i = 0; i < mesh.PolygonCount(); ++i) {
    const std::int32_t* p = &mesh.polygons[i * 4];
    const int n = p[2] == p[3] ? 3 : 4;
    V centroid{0, 0, 0};
    for (int k = 0; k < n; ++k) {
      const V q = Point(mesh, p[k]);
      centroid = {centroid.x + q.x / n, centroid.y + q.y / n, centroid.z + q.z / n};
    }
    const V normal = Cross(Sub(Point(mesh, p[1]), Point(mesh, p[0])), Sub(Point(mesh, p[2]), Point(mesh, p[0])));
    EXPECT_GT(Dot(normal, OutwardAt(s, centroid)), 0.0) << "polygon " << i;
  }
  HostAdjacencyData* adjacency = hostapp::BuildAdjacency(mesh.PointCount(), mesh.polygons.data(), mesh.PolygonCount());
  ASSERT_NE(adjacency, nullptr);
  int borderEdges = 0;
  for (const auto& edge : adjacency->edges) borderEdges += edge.second < 0 ? 1 : 0;
  if (GetParam().closed) {
    EXPECT_EQ(borderEdges, 0);
  } else {
    EXPECT_GT(borderEdges, 0);
  }
  hostapp::FreeAdjacency(adjacency);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrimitiveMeshes,
    ::testing::Values(Shape{"Cube", Make(PrimitiveKind::kCube, 1, 1, 1), true},
                      Shape{"SegmentedCube", Make(PrimitiveKind::kCube, 3, 2, 4), true},
                      Shape{"Plane", Make(PrimitiveKind::kPlane, 3, 0, 2), false},
                      Shape{"Sphere", Make(PrimitiveKind::kSphere, 12, 0, 0), true},
                      Shape{"SmallestSphere", Make(PrimitiveKind::kSphere, 4, 0, 0), true},
                      Shape{"Cylinder", Make(PrimitiveKind::kCylinder, 8, 3, 0), true},
                      Shape{"OpenCylinder", Make(PrimitiveKind::kCylinder, 8, 1, 0, false), false},
                      Shape{"Torus", Make(PrimitiveKind::kTorus, 10, 6, 0), true}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// The renderers keep a quad whole only when its corners lie in one plane, so the quads of the
// round shapes must be flat as the host stores them, in floats: the fourth corner's distance from
// the plane of the other three is only what the arithmetic leaves (differences of floats are
// exact in doubles).
TEST(PrimitiveMeshes, RoundShapesHaveFlatQuads) {
  const struct {
    const char* name;
    PrimitiveShape shape;
  } cases[] = {
      {"sphere", Make(PrimitiveKind::kSphere, 64, 0, 0)},
      {"small sphere", Make(PrimitiveKind::kSphere, 6, 0, 0)},
      {"torus", Make(PrimitiveKind::kTorus, 200, 150, 0)},
      {"coarse torus", Make(PrimitiveKind::kTorus, 5, 3, 0)},
      {"cylinder", Make(PrimitiveKind::kCylinder, 48, 4, 0)},
  };
  for (const auto& c : cases) {
    PrimitiveShape shape = c.shape;
    shape.radius = 61.7;
    shape.pipeRadius = 19.3;
    const SceneMesh mesh = hostapp::BuildPrimitiveMesh(shape);
    int quads = 0;
    double worst = 0.0;
    for (std::int32_t i = 0; i < mesh.PolygonCount(); ++i) {
      const std::int32_t* p = &mesh.polygons[i * 4];
      if (p[2] == p[3]) continue;
      ++quads;
      const V q0 = Point(mesh, p[0]);
      const V n = Cross(Sub(Point(mesh, p[1]), q0), Sub(Point(mesh, p[3]), q0));
      const double length = std::sqrt(Dot(n, n));
      ASSERT_GT(length, 0.0) << c.name << " polygon " << i;
      worst = std::max(worst, std::fabs(Dot(n, Sub(Point(mesh, p[2]), q0))) / length);
    }
    EXPECT_GT(quads, 0) << c.name;
    // And the points still lie on the shape, within 1/2048 of their distance from the axis.
    for (std::int32_t i = 0; i < mesh.PointCount(); ++i) {
      const V q = Point(mesh, i);
      const double axis = std::hypot(q.x, q.z);
      double off = 0.0;
      if (shape.kind == PrimitiveKind::kSphere) {
        off = std::fabs(std::sqrt(axis * axis + q.y * q.y) - shape.radius);
      } else if (shape.kind == PrimitiveKind::kTorus) {
        off = std::fabs(std::hypot(axis - shape.radius, q.y) - shape.pipeRadius);
      } else if (axis > 0.0) {  // not a cap's centre
        off = std::fabs(axis - shape.radius);
      }
      EXPECT_LE(off, axis / 2048 + 1e-5) << c.name << " point " << i;
    }
    // Bent by the rounding of each coordinate to a float on its own, a corner stands off by a
    // few millionths of the quad's size, here some 1e-6.
    EXPECT_LT(worst, 1e-12 * 100.0) << c.name;
  }
}

TEST(PrimitiveMeshes, UseQuadsWhereNatural) {
  const SceneMesh sphere = hostapp::BuildPrimitiveMesh(Make(PrimitiveKind::kSphere, 8, 0, 0));
  int triangles = 0;
  for (std::int32_t i = 0; i < sphere.PolygonCount(); ++i) triangles += sphere.polygons[i * 4 + 2] == sphere.polygons[i * 4 + 3];
  EXPECT_EQ(triangles, 16);  // only the two pole fans
  EXPECT_EQ(sphere.PolygonCount(), 32);
}

}  // namespace
