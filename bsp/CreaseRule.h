#pragma once
#include <cmath>

#include "foundation/Vectors.h"

// Whether the edge between two faces is a crease, in both renderers: the faces' unit normals
// make at least the crease angle. The limit is the cosine of the angle worked out in double
// precision and rounded to a float, once per object or mesh; a dot product equal to it makes a
// crease, one above it none (and one that is not a number makes a crease).

inline float CreaseLimit(float creaseAngle) {
  return static_cast<float>(std::cos(static_cast<double>(creaseAngle)));
}

inline bool IsCrease(const DVector& u1, const DVector& u2, float limit) {
  return !(Dot(u1, u2) > static_cast<double>(limit));
}
