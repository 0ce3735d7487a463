#pragma once
#include <array>

// The host's transforms: an offset and the images of the unit x, y and z axes, in that order
// (twelve numbers), the order the service table hands global matrices out in.
namespace hostapp {

struct SceneVector {
  double x = 0.0, y = 0.0, z = 0.0;
};

struct SceneMatrix {
  SceneVector offset;
  SceneVector ax{1.0, 0.0, 0.0};
  SceneVector ay{0.0, 1.0, 0.0};
  SceneVector az{0.0, 0.0, 1.0};

  // The local matrix of a position, a rotation [heading, pitch, bank] in radians and a scale:
  // rotation R = H · P · B, the axes of R times the scale per axis, the position as offset.
  static SceneMatrix FromTransform(const SceneVector& position, const SceneVector& rotation,
                                   const SceneVector& scale);

  SceneVector Apply(const SceneVector& p) const;
  // This matrix applied after `inner`: (this · inner)(p) = this(inner(p)).
  SceneMatrix Times(const SceneMatrix& inner) const;

  // The twelve numbers as floats: offset, ax, ay, az.
  std::array<float, 12> ToFloats() const;
};

}  // namespace hostapp
