/*
 * Builds a mesh in the flat float and index arrays the service table hands out, and splits its
 * quads into triangles.
 */
#include "platform/hostapp/SceneMesh.h"

namespace hostapp {

std::int32_t SceneMesh::AddPoint(double x, double y, double z) {
  points.push_back(static_cast<float>(x));
  points.push_back(static_cast<float>(y));
  points.push_back(static_cast<float>(z));
  // Returns the new point's index, so the first point added gets 0.
  return PointCount() - 1;
}

void SceneMesh::AddQuad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  polygons.insert(polygons.end(), {a, b, c, d});
}

std::vector<std::int32_t> SceneMesh::Triangulate() {
  const std::int32_t count = PolygonCount();
  std::vector<std::int32_t> map;
  map.reserve(static_cast<std::size_t>(count) + 1);
  std::vector<std::int32_t> result;
  result.reserve(polygons.size());
  for (std::int32_t i = 0; i < count; ++i) {
    map.push_back(static_cast<std::int32_t>(result.size() / 4));
    const std::int32_t* p = &polygons[static_cast<std::size_t>(i) * 4];
    result.insert(result.end(), {p[0], p[1], p[2], p[2]});
    // A triangle stays one polygon, while a quad also adds a, c, d. For a quad followed by a
    // triangle, map is {0, 2, 3}.
    if (p[2] != p[3]) result.insert(result.end(), {p[0], p[2], p[3], p[3]});
  }
  map.push_back(static_cast<std::int32_t>(result.size() / 4));
  polygons.swap(result);
  return map;
}

}  // namespace hostapp
