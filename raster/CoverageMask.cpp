#include "raster/CoverageMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "export/OutOfMemory.h"
#include "host/HostSelection.h"
#include "movie/Polyline.h"
#include "raster/PixelCoordinate.h"

namespace {

// Lines longer than this (in pixels) come from points projected from next to the eye; their
// samples lie far apart in float and they are not sampled at all.
constexpr double kLongestLine = 1099511627776.0;  // 2^40

// The half-pixel samples along a line: sample i lies at s = i * 0.5 pixels from the start, at
// t = s / len (in float), for as long as t <= 1. Only the window of sample indexes that can fall
// on the mask is visited; the samples before and after it lie off the mask, so they cover
// nothing and are never covered. A line that is too long or not a number has no samples.
struct LineSamples {
  float x0 = 0.0f, y0 = 0.0f, dx = 0.0f, dy = 0.0f, len = 0.0f;
  bool sampled = false;
  double first = 0.0;
  double last = -1.0;

  LineSamples(float ax, float ay, float bx, float by, std::int32_t width, std::int32_t height)
      : x0(ax), y0(ay), dx(bx - ax), dy(by - ay), len(std::sqrt(dx * dx + dy * dy)) {
    if (!(len > 0.0f) || !(len <= kLongestLine)) return;
    sampled = true;
    // The parameter range over which the line crosses the mask, widened by a margin for the
    // rounding of float samples (which grows with the line's length).
    const double samplesPerT = 2.0 * len;
    const double margin = 2.0 + len / 1048576.0;
    double tLo = 0.0, tHi = 1.0;
    if (!ClipAxis(x0, dx, -1.0 - margin, width + margin, tLo, tHi) ||
        !ClipAxis(y0, dy, -1.0 - margin, height + margin, tLo, tHi))
      return;
    const double sampleMargin = 4.0 + 2.0 * margin;
    first = std::max(0.0, std::floor(tLo * samplesPerT - sampleMargin));
    last = std::min(std::floor(samplesPerT) + 1.0, std::ceil(tHi * samplesPerT + sampleMargin));
  }

  // The position of sample i; false when i lies past the end of the line.
  bool At(double i, float& x, float& y) const {
    if (!sampled) return false;
    const float t = static_cast<float>(i * 0.5) / len;
    if (!(t <= 1.0f)) return false;
    x = x0 + t * dx;
    y = y0 + t * dy;
    return true;
  }

 private:
  // Narrows [tLo, tHi] to where p0 + t * d lies strictly between lo and hi.
  static bool ClipAxis(double p0, double d, double lo, double hi, double& tLo, double& tHi) {
    if (d == 0.0) return p0 > lo && p0 < hi;
    double ta = (lo - p0) / d, tb = (hi - p0) / d;
    if (ta > tb) std::swap(ta, tb);
    tLo = std::max(tLo, ta);
    tHi = std::min(tHi, tb);
    return tLo <= tHi;
  }
};

LineSegment FlatSegment(float ax, float ay, float bx, float by) {
  LineSegment s;
  s.a = DVector(ax, ay, 0.0);
  s.b = DVector(bx, by, 0.0);
  return s;
}

}  // namespace

CoverageMask::CoverageMask() : bits(HostSelection::Alloc()) {}

CoverageMask::~CoverageMask() { HostSelection::Free(bits); }

void CoverageMask::Empty() {
  if (bits) (void)bits->Clear();  // an existing set always clears
}

void CoverageMask::Set(std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const std::int64_t index = x + static_cast<std::int64_t>(y) * width;
  if (index > std::numeric_limits<std::int32_t>::max()) return;
  // A pixel the set had no room for would let a later line draw over this one.
  if (bits && !bits->Select(static_cast<std::int32_t>(index))) SetOutOfMemory();
}

std::int32_t CoverageMask::IsSet(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::int64_t index = x + static_cast<std::int64_t>(y) * width;
  if (index > std::numeric_limits<std::int32_t>::max()) return 0;
  return bits && bits->IsSelected(static_cast<std::int32_t>(index)) ? 1 : 0;
}

std::int32_t CoverageMask::IsSetCross(std::int32_t x, std::int32_t y) const {
  // Neighbours of a pixel at the edge of the int range lie outside the mask anyway.
  const std::int64_t cx = x, cy = y;
  const std::int64_t cross[5][2] = {{cx, cy}, {cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
  for (const auto& p : cross) {
    if (p[0] < 0 || p[1] < 0 || p[0] >= width || p[1] >= height) continue;
    if (IsSet(static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1]))) return 1;
  }
  return 0;
}

bool CoverageMask::IsCoveredAt(float x, float y, CoverTest test) const {
  std::int32_t px, py;
  if (!TruncToPixel(x, px) || !TruncToPixel(y, py)) return false;
  return (this->*test)(px, py) != 0;
}

void CoverageMask::DrawLine(float x0, float y0, float x1, float y1) {
  const LineSamples samples(x0, y0, x1, y1, width, height);
  float x, y;
  for (double i = samples.first; i <= samples.last && samples.At(i, x, y); i += 1.0) {
    std::int32_t px, py;
    if (TruncToPixel(x, px) && TruncToPixel(y, py)) Set(px, py);
  }
}

void CoverageMask::DrawPolyline(const Polyline& polyline) {
  for (std::int32_t i = 1; i < polyline.count; ++i) {
    const DVector& from = polyline.data[i - 1];
    const DVector& to = polyline.data[i];
    DrawLine(static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(to.x),
             static_cast<float>(to.y));
  }
}

void CoverageMask::ClipSegment(const LineSegment& segment, Stack<LineSegment>& out,
                               CoverTest test) const {
  const float ax = static_cast<float>(segment.a.x), ay = static_cast<float>(segment.a.y);
  const float bx = static_cast<float>(segment.b.x), by = static_cast<float>(segment.b.y);
  const LineSamples samples(ax, ay, bx, by, width, height);

  bool open = !IsCoveredAt(ax, ay, test);
  float runX = ax, runY = ay;
  float x, y;
  double i = samples.first;
  bool more = true;
  for (; i <= samples.last; i += 1.0) {
    if (!samples.At(i, x, y)) {
      more = false;
      break;
    }
    const bool covered = IsCoveredAt(x, y, test);
    if (open && covered) {
      out.Push(FlatSegment(runX, runY, x, y));
      open = false;
    } else if (!open && !covered) {
      open = true;
      runX = x;
      runY = y;
    }
  }
  // The samples past the window lie off the mask: the first of them opens a run.
  if (!open && more && samples.At(i, x, y)) {
    open = true;
    runX = x;
    runY = y;
  }
  if (open) out.Push(FlatSegment(runX, runY, bx, by));
}

void CoverageMask::ClipSegmentToUncovered(const LineSegment& segment,
                                          Stack<LineSegment>& out) const {
  ClipSegment(segment, out, &CoverageMask::IsSet);
}

void CoverageMask::ClipSegmentToUncoveredCross(const LineSegment& segment,
                                               Stack<LineSegment>& out) const {
  ClipSegment(segment, out, &CoverageMask::IsSetCross);
}

void CoverageMask::ClipList(Stack<LineSegment>& segments, CoverTest test) const {
  Stack<LineSegment> runs;
  for (std::int32_t i = 0; i < segments.count; ++i) ClipSegment(segments.data[i], runs, test);
  segments.Assign(runs);
}

void CoverageMask::ClipToUncovered(Stack<LineSegment>& segments) const {
  ClipList(segments, &CoverageMask::IsSet);
}

void CoverageMask::ClipToUncoveredCross(Stack<LineSegment>& segments) const {
  ClipList(segments, &CoverageMask::IsSetCross);
}
