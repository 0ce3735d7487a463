#include "platform/hostapp/Primitive.h"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace hostapp {
namespace {

struct Vec {
  double x, y, z;
};

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec PointOf(const SceneMesh& mesh, std::int32_t i) {
  const float* p = &mesh.points[static_cast<std::size_t>(i) * 3];
  return {p[0], p[1], p[2]};
}

// Adds a triangle (c == d) or quad whose front is to face `outward`: the corners are reversed
// (keeping the first) when the plane rule's normal points the other way.
void AddFacing(SceneMesh& mesh, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
               const Vec& outward) {
  const Vec p0 = PointOf(mesh, a);
  const Vec normal = Cross(Sub(PointOf(mesh, b), p0), Sub(PointOf(mesh, c), p0));
  if (Dot(normal, outward) >= 0.0) {
    mesh.AddQuad(a, b, c, d);
  } else if (c == d) {
    mesh.AddQuad(a, c, b, b);
  } else {
    mesh.AddQuad(a, d, c, b);
  }
}

Vec Centre(const SceneMesh& mesh, std::initializer_list<std::int32_t> corners) {
  Vec sum{0, 0, 0};
  for (std::int32_t i : corners) {
    const Vec p = PointOf(mesh, i);
    sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
  }
  const double n = static_cast<double>(corners.size());
  return {sum.x / n, sum.y / n, sum.z / n};
}

// The box surface as a lattice of (sx + 1) (sy + 1) (sz + 1) places of which only the outer
// ones get points, shared by the faces that meet there.
SceneMesh BuildCube(const PrimitiveShape& s) {
  SceneMesh mesh;
  const std::int32_t n[3] = {s.segments[0], s.segments[1], s.segments[2]};
  std::map<std::tuple<int, int, int>, std::int32_t> lattice;
  auto point = [&](int i, int j, int k) {
    auto [it, fresh] = lattice.try_emplace({i, j, k}, 0);
    if (fresh) {
      it->second = mesh.AddPoint(s.size[0] * (static_cast<double>(i) / n[0] - 0.5),
                                 s.size[1] * (static_cast<double>(j) / n[1] - 0.5),
                                 s.size[2] * (static_cast<double>(k) / n[2] - 0.5));
    }
    return it->second;
  };
  // Each face: the fixed axis and its side; u and v run over the other two axes.
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int side = 0; side < 2; ++side) {
      Vec outward{0, 0, 0};
      (&outward.x)[axis] = side ? 1.0 : -1.0;
      for (int a = 0; a < n[u]; ++a) {
        for (int b = 0; b < n[v]; ++b) {
          int c[4][3];
          const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
          for (int q = 0; q < 4; ++q) {
            c[q][axis] = side ? n[axis] : 0;
            c[q][u] = a + du[q];
            c[q][v] = b + dv[q];
          }
          AddFacing(mesh, point(c[0][0], c[0][1], c[0][2]), point(c[1][0], c[1][1], c[1][2]),
                    point(c[2][0], c[2][1], c[2][2]), point(c[3][0], c[3][1], c[3][2]), outward);
        }
      }
    }
  }
  return mesh;
}

SceneMesh BuildPlane(const PrimitiveShape& s) {
  SceneMesh mesh;
  const int nx = s.segments[0], nz = s.segments[2];
  for (int k = 0; k <= nz; ++k) {
    for (int i = 0; i <= nx; ++i) {
      mesh.AddPoint(s.size[0] * (static_cast<double>(i) / nx - 0.5), 0.0,
                    s.size[2] * (static_cast<double>(k) / nz - 0.5));
    }
  }
  auto at = [&](int i, int k) { return static_cast<std::int32_t>(k * (nx + 1) + i); };
  for (int k = 0; k < nz; ++k) {
    for (int i = 0; i < nx; ++i) {
      AddFacing(mesh, at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1), {0, 1, 0});
    }
  }
  return mesh;
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// v rounded to 12 significant bits. The product of two such numbers has at most 24, so a float
// holds it exactly. Points are kept as floats: a point radius x cos(phi) rounded to a float on
// its own bends each quad between two rings by a few millionths of its size, and a renderer then
// finds it not planar. With both factors rounded so, the corners of such a quad, (r1 c1, y1,
// r1 s1), (r1 c2, y1, r1 s2), (r2 c2, y2, r2 s2), (r2 c1, y2, r2 s1), are exactly what they stand
// for: its two sides along the rings are parallel, and it is flat. The rounding moves a point by
// at most 1/2048 of its distance from the axis.
double RingFactor(double v) {
  int exponent = 0;
  const double mantissa = std::frexp(v, &exponent);
  return std::ldexp(std::round(std::ldexp(mantissa, 12)), exponent - 12);
}

// The way from the y axis at angle phi about it from +x, its cosine and sine rounded for flat
// quads (RingFactor).
struct RingDirection {
  double c, s;

  explicit RingDirection(double phi)
      : c(RingFactor(std::cos(phi))), s(RingFactor(std::sin(phi))) {}
};

// The point at distance `radius` from the y axis in the given direction, at height y, such that
// the quads between rings of such points are flat.
std::int32_t AddRingPoint(SceneMesh& mesh, double radius, const RingDirection& way, double y) {
  const double r = RingFactor(radius);
  return mesh.AddPoint(r * way.c, y, r * way.s);
}

// A ring of `around` points on a circle about the y axis, starting on +x.
std::int32_t AddRing(SceneMesh& mesh, int around, double radius, double y) {
  const std::int32_t first = mesh.PointCount();
  for (int j = 0; j < around; ++j) {
    AddRingPoint(mesh, radius, RingDirection(kTwoPi * j / around), y);
  }
  return first;
}

// Quads between two rings of the same size; `outward` gives each quad's front from its centre.
template <typename Outward>
void JoinRings(SceneMesh& mesh, std::int32_t lower, std::int32_t upper, int around, Outward outward) {
  for (int j = 0; j < around; ++j) {
    const int k = (j + 1) % around;
    const std::int32_t a = lower + j, b = lower + k, c = upper + k, d = upper + j;
    AddFacing(mesh, a, b, c, d, outward(Centre(mesh, {a, b, c, d})));
  }
}

// A fan of triangles from `tip` to a ring, facing `outward`.
void Fan(SceneMesh& mesh, std::int32_t tip, std::int32_t ring, int around, const Vec& outward) {
  for (int j = 0; j < around; ++j) {
    AddFacing(mesh, tip, ring + j, ring + (j + 1) % around, ring + (j + 1) % around, outward);
  }
}

SceneMesh BuildSphere(const PrimitiveShape& s) {
  SceneMesh mesh;
  const int around = s.segments[0];
  const int rings = around / 2;
  const std::int32_t top = mesh.AddPoint(0.0, s.radius, 0.0);
  std::int32_t previous = -1;
  for (int k = 1; k < rings; ++k) {
    const double theta = std::numbers::pi * k / rings;
    const std::int32_t ring = AddRing(mesh, around, s.radius * std::sin(theta), s.radius * std::cos(theta));
    if (previous < 0) {
      Fan(mesh, top, ring, around, {0, 1, 0});
    } else {
      JoinRings(mesh, ring, previous, around, [](const Vec& c) { return c; });
    }
    previous = ring;
  }
  const std::int32_t bottom = mesh.AddPoint(0.0, -s.radius, 0.0);
  Fan(mesh, bottom, previous, around, {0, -1, 0});
  return mesh;
}

SceneMesh BuildCylinder(const PrimitiveShape& s) {
  SceneMesh mesh;
  const int around = s.segments[0], along = s.segments[1];
  std::int32_t previous = -1, first = -1;
  for (int k = 0; k <= along; ++k) {
    const std::int32_t ring = AddRing(mesh, around, s.radius, s.height * (static_cast<double>(k) / along - 0.5));
    if (previous >= 0) {
      JoinRings(mesh, previous, ring, around, [](const Vec& c) { return Vec{c.x, 0.0, c.z}; });
    } else {
      first = ring;
    }
    previous = ring;
  }
  if (s.caps) {
    Fan(mesh, mesh.AddPoint(0.0, -s.height / 2, 0.0), first, around, {0, -1, 0});
    Fan(mesh, mesh.AddPoint(0.0, s.height / 2, 0.0), previous, around, {0, 1, 0});
  }
  return mesh;
}

SceneMesh BuildTorus(const PrimitiveShape& s) {
  SceneMesh mesh;
  const int ring = s.segments[0], pipe = s.segments[1];
  for (int i = 0; i < ring; ++i) {
    const RingDirection way(kTwoPi * i / ring);
    for (int j = 0; j < pipe; ++j) {
      const double theta = kTwoPi * j / pipe;
      AddRingPoint(mesh, s.radius + s.pipeRadius * std::cos(theta), way,
                   s.pipeRadius * std::sin(theta));
    }
  }
  auto at = [&](int i, int j) { return static_cast<std::int32_t>((i % ring) * pipe + j % pipe); };
  for (int i = 0; i < ring; ++i) {
    const double phi = kTwoPi * (i + 0.5) / ring;
    const Vec pipeCentre{s.radius * std::cos(phi), 0.0, s.radius * std::sin(phi)};
    for (int j = 0; j < pipe; ++j) {
      const std::int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      AddFacing(mesh, a, b, c, d, Sub(Centre(mesh, {a, b, c, d}), pipeCentre));
    }
  }
  return mesh;
}

}  // namespace

PrimitiveShape PrimitiveShape::Default(PrimitiveKind kind) {
  PrimitiveShape s;
  s.kind = kind;
  switch (kind) {
    case PrimitiveKind::kCube:
    case PrimitiveKind::kPlane:
      break;
    case PrimitiveKind::kSphere:
      s.segments[0] = 24;
      break;
    case PrimitiveKind::kCylinder:
      s.segments[0] = 24;
      s.segments[1] = 1;
      break;
    case PrimitiveKind::kTorus:
      s.segments[0] = 24;
      s.segments[1] = 12;
      break;
  }
  return s;
}

std::int32_t PrimitiveShape::MinimumSegments(PrimitiveKind kind, int axis) {
  switch (kind) {
    case PrimitiveKind::kCube: return 1;
    case PrimitiveKind::kPlane: return axis == 1 ? 0 : 1;
    case PrimitiveKind::kSphere: return axis == 0 ? 4 : 0;
    case PrimitiveKind::kCylinder: return axis == 0 ? 3 : axis == 1 ? 1 : 0;
    case PrimitiveKind::kTorus: return axis == 2 ? 0 : 3;
  }
  return 0;
}

std::int64_t PrimitiveShape::PolygonCount() const {
  const std::int64_t a = segments[0], b = segments[1], c = segments[2];
  switch (kind) {
    case PrimitiveKind::kCube: return 2 * (a * b + b * c + a * c);
    case PrimitiveKind::kPlane: return a * c;
    case PrimitiveKind::kSphere: return a * (a / 2);
    case PrimitiveKind::kCylinder: return a * b + (caps ? 2 * a : 0);
    case PrimitiveKind::kTorus: return a * b;
  }
  return 0;
}

SceneMesh BuildPrimitiveMesh(const PrimitiveShape& shape) {
  switch (shape.kind) {
    case PrimitiveKind::kCube: return BuildCube(shape);
    case PrimitiveKind::kPlane: return BuildPlane(shape);
    case PrimitiveKind::kSphere: return BuildSphere(shape);
    case PrimitiveKind::kCylinder: return BuildCylinder(shape);
    case PrimitiveKind::kTorus: return BuildTorus(shape);
  }
  return {};
}

}  // namespace hostapp
