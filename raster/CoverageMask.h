#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/HostSelection.h"

struct Polyline;

// One bit per pixel of the movie: the pixels already covered by a drawn line in the current
// frame. Silhouettes are cut to the uncovered pixels and then drawn in, so that later silhouettes
// and the object borders do not repeat lines already there. Owned by the frame converter, which
// sets the size once per export and empties the set at the start of every frame. Worker thread
// only.
//
// Float coordinates become pixels by plain truncation, trunc(x), trunc(y), without the depth
// raster's half-pixel offset. Lines are sampled every half pixel. Pixels outside the mask are
// never covered.
class CoverageMask {
 public:
  static constexpr float kSampleStep = 0.5f;

  std::int32_t width = 0;
  std::int32_t height = 0;
  // Pixel (x, y) is covered when index x + y * width is in the set; null when the host made
  // none.
  HostSelection* bits = nullptr;

  CoverageMask();
  ~CoverageMask();
  CoverageMask(const CoverageMask&) = delete;
  CoverageMask& operator=(const CoverageMask&) = delete;

  // Uncovers every pixel.
  void Empty();

  void Set(std::int32_t x, std::int32_t y);
  std::int32_t IsSet(std::int32_t x, std::int32_t y) const;
  // 1 when (x, y) or one of its four edge neighbours is covered.
  std::int32_t IsSetCross(std::int32_t x, std::int32_t y) const;

  // Covers the pixel under every half-pixel sample from (x0, y0) towards (x1, y1); the end
  // point itself only when the length is a whole multiple of half a pixel. A line of length 0
  // covers nothing.
  void DrawLine(float x0, float y0, float x1, float y1);
  // Draws each piece between consecutive points, coordinates rounded to floats.
  void DrawPolyline(const Polyline& polyline);

  // Appends to out the runs of the segment that lie on uncovered pixels (z = 0, coordinates at
  // float precision). A run ends at the first covered sample; the last open run ends at b.
  void ClipSegmentToUncovered(const LineSegment& segment, Stack<LineSegment>& out) const;
  // The same, where a sample counts as covered when its pixel or a neighbour is (IsSetCross).
  void ClipSegmentToUncoveredCross(const LineSegment& segment, Stack<LineSegment>& out) const;
  // Replaces every segment of the list, in order, by its uncovered runs.
  void ClipToUncovered(Stack<LineSegment>& segments) const;
  void ClipToUncoveredCross(Stack<LineSegment>& segments) const;

 private:
  using CoverTest = std::int32_t (CoverageMask::*)(std::int32_t, std::int32_t) const;
  bool IsCoveredAt(float x, float y, CoverTest test) const;
  void ClipSegment(const LineSegment& segment, Stack<LineSegment>& out, CoverTest test) const;
  void ClipList(Stack<LineSegment>& segments, CoverTest test) const;
};
