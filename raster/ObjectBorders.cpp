#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "movie/HFPolygon.h"
#include "movie/PolylineTools.h"
#include "plugin/ExportSettings.h"
#include "raster/CompassWalk.h"
#include "raster/RasterVectorizer.h"
#include "raster/SharedBorders.h"
#include "raster/TraceContext.h"

namespace {

using compass::Heading;

DVector EdgeCorner(std::int32_t x, std::int32_t y, compass::CornerSign sign) {
  const double d = RasterVectorizer::kBorderCornerOffset;
  return DVector(x + sign.x * d, y + sign.y * d, 0.0);
}

// Appends the border of the object region whose first pixel is (x, y) as one segment per
// straight run of the walk.
void TraceIdBorder(const TraceContext& context, const ZBuffer& zbuffer, std::int32_t x,
                   std::int32_t y, IdPair id, Stack<LineSegment>& segments) {
  DVector previous = EdgeCorner(x, y, {-1, -1});
  compass::Walk(
      x, y, context.WalkLimit(),
      [&](std::int32_t px, std::int32_t py) {
        return context.Contains(px, py) && IdPair::Equals(zbuffer.ids[context.Index(px, py)], id);
      },
      [&](std::int32_t cx, std::int32_t cy, Heading run, Heading next) {
        const DVector corner = EdgeCorner(cx, cy, compass::CornerOf(run, next));
        segments.Push(LineSegment{previous, corner});
        previous = corner;
        return true;
      });
}

// Collects the border segments of every object region, in the row-major order of the regions'
// first pixels. 1 done, 0 stopped, -1 out of memory.
std::int32_t CollectBorders(FrameConverter& converter, Stack<LineSegment>& segments,
                            std::int32_t from, std::int32_t to) {
  const ZBuffer& zbuffer = converter.zbuffer;
  TraceContext context(zbuffer.width, zbuffer.height);
  if (!context.Ready()) return -1;
  std::int32_t regions = 0;
  for (std::int32_t y = 0; y < context.height; ++y) {
    ProgressUpdate(y, context.height, from, to);
    if (BreakRequested(converter.settings)) return 0;
    for (std::int32_t x = 0; x < context.width; ++x) {
      const std::int32_t first = context.Index(x, y);
      if (context.label[first] != 0) continue;
      const IdPair id = zbuffer.ids[first];
      if (IdPair::Differs(id, zbuffer.background)) TraceIdBorder(context, zbuffer, x, y, id, segments);
      const bool filled = context.Fill(x, y, ++regions, [&](std::int32_t i) {
        return IdPair::Equals(zbuffer.ids[i], id);
      });
      if (!filled || IsOutOfMemory()) return -1;
    }
  }
  return 1;
}

// The pieces the polylines are made of: chaining joins pieces end to end, so a polyline of n
// points holds n - 1 of them.
std::int64_t EdgeCount(const PolylineList& lines) {
  std::int64_t edges = 0;
  for (std::int32_t i = 0; i < lines.count; ++i) edges += lines.data[i]->count - 1;
  return edges;
}

}  // namespace

std::int32_t RasterVectorizer::VectorizeOutlines(FrameConverter& converter, ShapeList& shapes,
                                                 std::int32_t from, std::int32_t to) {
  if (IsOutOfMemory()) return 0;
  const ZBuffer& zbuffer = converter.zbuffer;
  if (!zbuffer.ids || zbuffer.width <= 0 || zbuffer.height <= 0) return 1;  // no pixels
  Stack<LineSegment> segments;
  const std::int32_t collected = CollectBorders(converter, segments, from, to);
  if (collected == 0) return 0;
  if (collected < 0 || !KeepSharedBorders(segments)) {
    SetOutOfMemory();
    return 0;
  }
  converter.coverage.ClipToUncoveredCross(segments);
  PolylineList lines;
  const std::int32_t pieces = segments.count;
  ChainSegments(segments, lines, kChainTolerance);
  if (IsOutOfMemory() || EdgeCount(lines) != pieces) {  // a piece was lost for want of memory
    SetOutOfMemory();
    return 0;
  }
  const RGBA colour = converter.settings ? converter.settings->lineStyle.lineRGBA : RGBA{};
  for (std::int32_t i = 0; i < lines.count; ++i) {
    Polyline& p = *lines.data[i];
    SmoothPolyline(p, 0);
    if (IsOutOfMemory()) return 0;
    if (!IsValidPolyline(p)) continue;
    HFPolygon* shape = PolylineToHFPolygon(p);
    if (!shape) {  // a valid polyline always makes a shape, given the memory
      SetOutOfMemory();
      return 0;
    }
    shape->fillType = FillType::None;
    shape->SetLineColor(colour);
    shape->lineWidth = kBorderLineWidth;
    const std::int32_t before = shapes.count;
    shapes.Push(shape);
    if (shapes.count == before) {
      delete shape;
      return 0;
    }
  }
  return 1;
}
