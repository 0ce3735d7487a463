#pragma once
#include <vector>

#include "bsp/OutlineTracer.h"

// The tracer's input and output in plain form, for the tests that compare what it made.
using Points = std::vector<DVector>;

inline Stack<LineSegment> Pieces(const std::vector<LineSegment>& list) {
  Stack<LineSegment> s;
  for (const LineSegment& p : list) s.Push(p);
  return s;
}

// Every polyline of the list as its points, in list order.
inline std::vector<Points> Polylines(const PolylineList& list) {
  std::vector<Points> all;
  for (std::int32_t i = 0; i < list.count; ++i)
    all.emplace_back(list.data[i]->data, list.data[i]->data + list.data[i]->count);
  return all;
}

// The same polylines in the same order, point for point, with no tolerance.
inline bool Same(const std::vector<Points>& got, const std::vector<Points>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].size() != want[i].size()) return false;
    for (size_t k = 0; k < got[i].size(); ++k)
      if (got[i][k].x != want[i][k].x || got[i][k].y != want[i][k].y || got[i][k].z != want[i][k].z) return false;
  }
  return true;
}
