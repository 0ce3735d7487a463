#pragma once
// The three kinds of scene the beam-tree and output-stage benchmarks draw, as polygons in the
// eye's space (the eye at the origin looking along +z, 640 x 480 pixels at a projection scale of
// 640), each polygon's corners in an order that faces the eye when it is seen from the front:
// - layers: random triangles at 50 depths, sized so that about 8 cover an average pixel;
// - torus: a torus of revolution seen from the side (its axis tilted 20 degrees toward the
//   eye), all its faces, of which about half face the eye and the near half hides most of the
//   far half;
// - cubes: a grid of 20 x 20 cubes on the ground in perspective, all six faces of each cut into
//   k x k quads, three of them seen.
// `wanted` is the number of polygons wanted facing the eye.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/BeamTreeScene.h"

namespace beamscenes {

enum Scene { kLayers = 0, kTorus = 1, kCubes = 2 };

using Corners = std::vector<Point4>;
// One object of the scene: its polygons, each as its corners.
using SceneObject = std::vector<Corners>;

inline std::vector<SceneObject> Layers(int n) {
  using beamtree::P;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<SceneObject> objects(1);
  // Eight layers deep on average: n triangles of projected area 8 x screen / n.
  const double screen = 1.0 * 0.75, radius = std::sqrt(8 * screen / n / 1.3);
  for (int k = 0; k < n; ++k) {
    const double z = 10 + (k % 50) * 1.8 + 0.01 * u(random);
    const double cx = 0.5 * u(random), cy = 0.375 * u(random), t = M_PI * u(random);
    Corners corners;
    for (int j = 0; j < 3; ++j) {
      const double a = t - 2.0944 * j;  // clockwise on screen: faces the eye
      corners.push_back(P((cx + radius * std::cos(a)) * z, (cy + radius * std::sin(a)) * z, z));
    }
    objects[0].push_back(corners);
  }
  return objects;
}

inline std::vector<SceneObject> Torus(int wanted) {
  using beamtree::P;
  std::vector<SceneObject> objects(1);
  const int faces = 2 * wanted;  // about half face the eye
  const int nv = std::max(3, static_cast<int>(std::sqrt(faces / 3.0)));
  const int nu = std::max(3, faces / nv);
  const double R = 3, r = 1, tilt = 20 * M_PI / 180, cz = 12;
  auto point = [&](int i, int j) {
    const double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
    const double x = (R + r * std::cos(v)) * std::cos(u), z = (R + r * std::cos(v)) * std::sin(u);
    const double y = r * std::sin(v);
    // Tilt about x so that the eye looks a little down into the hole.
    return P(x, y * std::cos(tilt) - z * std::sin(tilt), cz + y * std::sin(tilt) + z * std::cos(tilt));
  };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      objects[0].push_back({point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j)});  // outward
  return objects;
}

inline std::vector<SceneObject> Cubes(int wanted) {
  using beamtree::P;
  // Three faces of each of the 400 cubes are seen, each cut into k x k quads.
  const int k = std::max(1, static_cast<int>(std::lround(std::sqrt(wanted / 1200.0))));
  std::vector<SceneObject> objects;
  for (int gx = 0; gx < 20; ++gx)
    for (int gz = 0; gz < 20; ++gz) {
      SceneObject& object = objects.emplace_back();
      const double x0 = -7 + gx * 0.7, z0 = 15 + gz * 1.0, y0 = -4, s = 0.4;
      // Each face by its corner and two edge vectors, turned so that the outside is in front.
      struct Face {
        Point4 o;
        DVector a, b;
      };
      const Face faces[6] = {
          {P(x0, y0, z0), {0, s, 0}, {s, 0, 0}},          // near (-z)
          {P(x0 + s, y0, z0 + s), {0, s, 0}, {-s, 0, 0}},  // far (+z)
          {P(x0, y0 + s, z0), {0, 0, s}, {s, 0, 0}},       // top (+y)
          {P(x0, y0, z0), {s, 0, 0}, {0, 0, s}},           // bottom (-y)
          {P(x0, y0, z0 + s), {0, s, 0}, {0, 0, -s}},      // left (-x)
          {P(x0 + s, y0, z0), {0, s, 0}, {0, 0, s}},       // right (+x)
      };
      for (const Face& f : faces)
        for (int i = 0; i < k; ++i)
          for (int j = 0; j < k; ++j) {
            auto at = [&](double ta, double tb) {
              return P(f.o.x + ta * f.a.x + tb * f.b.x, f.o.y + ta * f.a.y + tb * f.b.y,
                       f.o.z + ta * f.a.z + tb * f.b.z);
            };
            const double a0 = double(i) / k, a1 = double(i + 1) / k;
            const double b0 = double(j) / k, b1 = double(j + 1) / k;
            object.push_back({at(a0, b0), at(a1, b0), at(a1, b1), at(a0, b1)});
          }
    }
  return objects;
}

inline std::vector<SceneObject> MakeScene(Scene scene, int wanted) {
  switch (scene) {
    case kLayers: return Layers(wanted);
    case kTorus: return Torus(wanted);
    default: return Cubes(wanted);
  }
}

}  // namespace beamscenes
