#pragma once
#include <cstdint>
#include <vector>

// A polygon object's mesh as the service table hands it out: three floats per point and four
// point indices a, b, c, d per polygon, c == d for a triangle.
namespace hostapp {

struct SceneMesh {
  std::vector<float> points;           // x, y, z per point
  std::vector<std::int32_t> polygons;  // a, b, c, d per polygon

  std::int32_t PointCount() const { return static_cast<std::int32_t>(points.size() / 3); }
  std::int32_t PolygonCount() const { return static_cast<std::int32_t>(polygons.size() / 4); }

  std::int32_t AddPoint(double x, double y, double z);
  void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c) { AddQuad(a, b, c, c); }
  void AddQuad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

  // Splits every quad a, b, c, d into a, b, c and a, c, d, the second right after the first.
  // Answers, for every old polygon, the index of its first new polygon; the last entry is the
  // new polygon count, so old polygon i became new polygons map[i] .. map[i + 1] - 1.
  std::vector<std::int32_t> Triangulate();
};

}  // namespace hostapp
