/*
 * Builds and combines the host's affine transforms, each kept as an offset plus the images of the
 * three unit axes. FromTransform builds turns about y (heading), x (pitch) and z (bank) and
 * multiplies them as H·P·B with Times. It then scales each axis and sets the offset. Apply and
 * Times both rest on Turn, which applies only the axes.
 */
#include "platform/hostapp/SceneMatrix.h"

#include <cmath>

namespace hostapp {
namespace {

SceneVector Scaled(const SceneVector& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

SceneVector Sum(const SceneVector& a, const SceneVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// m applied to a direction (no offset).
SceneVector Turn(const SceneMatrix& m, const SceneVector& d) {
  return Sum(Sum(Scaled(m.ax, d.x), Scaled(m.ay, d.y)), Scaled(m.az, d.z));
}

}  // namespace

SceneMatrix SceneMatrix::FromTransform(const SceneVector& position, const SceneVector& rotation,
                                       const SceneVector& scale) {
  const double ch = std::cos(rotation.x), sh = std::sin(rotation.x);
  const double cp = std::cos(rotation.y), sp = std::sin(rotation.y);
  const double cb = std::cos(rotation.z), sb = std::sin(rotation.z);
  SceneMatrix h, p, b;
  // Heading turns about the y axis and leaves ay at its default; pitch below turns about x, and
  // bank about z.
  h.ax = {ch, 0.0, -sh};
  h.az = {sh, 0.0, ch};
  p.ay = {0.0, cp, -sp};
  p.az = {0.0, sp, cp};
  b.ax = {cb, sb, 0.0};
  b.ay = {-sb, cb, 0.0};
  SceneMatrix m = h.Times(p).Times(b);
  // Scaling the axes after rotating applies the scale in the object's own frame, before the
  // rotation.
  m.ax = Scaled(m.ax, scale.x);
  m.ay = Scaled(m.ay, scale.y);
  m.az = Scaled(m.az, scale.z);
  m.offset = position;
  return m;
}

SceneVector SceneMatrix::Apply(const SceneVector& p) const { return Sum(offset, Turn(*this, p)); }

SceneMatrix SceneMatrix::Times(const SceneMatrix& inner) const {
  SceneMatrix m;
  // The inner offset is a point, so it also takes this offset; the inner axes are directions and
  // are only turned.
  m.offset = Apply(inner.offset);
  m.ax = Turn(*this, inner.ax);
  m.ay = Turn(*this, inner.ay);
  m.az = Turn(*this, inner.az);
  return m;
}

std::array<float, 12> SceneMatrix::ToFloats() const {
  const SceneVector* parts[4] = {&offset, &ax, &ay, &az};
  std::array<float, 12> out{};
  for (int i = 0; i < 4; ++i) {
    out[i * 3 + 0] = static_cast<float>(parts[i]->x);
    out[i * 3 + 1] = static_cast<float>(parts[i]->y);
    out[i * 3 + 2] = static_cast<float>(parts[i]->z);
  }
  return out;
}

}  // namespace hostapp
