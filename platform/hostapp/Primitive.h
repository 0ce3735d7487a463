#pragma once
#include <cstdint>

#include "platform/hostapp/SceneMesh.h"

// The parametric primitives and the polygon mesh each one generates. Every mesh is closed where
// the shape is, its points shared between neighbouring polygons, and wound so that the normal
// (P1 - P0) x (P2 - P0) of every polygon points outwards.
namespace hostapp {

enum class PrimitiveKind { kCube, kPlane, kSphere, kCylinder, kTorus };

struct PrimitiveShape {
  PrimitiveKind kind = PrimitiveKind::kCube;
  double size[3] = {100.0, 100.0, 100.0};  // cube x, y, z; plane x and z in [0] and [2]
  std::int32_t segments[3] = {1, 1, 1};    // per axis; sphere [0] around; cylinder and torus [0], [1]
  double radius = 50.0;                    // sphere, cylinder, torus ring
  double height = 100.0;                   // cylinder
  double pipeRadius = 12.5;                // torus
  bool caps = true;                        // cylinder

  // Defaults of each kind.
  static PrimitiveShape Default(PrimitiveKind kind);
  // The lowest segment count the kind takes on axis i (0 when the axis is not used).
  static std::int32_t MinimumSegments(PrimitiveKind kind, int axis);
  // The polygon count the shape generates, in 64 bits so that huge counts can be refused.
  std::int64_t PolygonCount() const;
};

// The largest segment count on any axis a scene may ask for.
constexpr std::int32_t kMaxPrimitiveSegments = 4096;

SceneMesh BuildPrimitiveMesh(const PrimitiveShape& shape);

}  // namespace hostapp
