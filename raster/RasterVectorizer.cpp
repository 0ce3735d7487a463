#include "raster/RasterVectorizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostBitmap.h"
#include "host/HostGeneral.h"
#include "movie/HFMultiPolygon.h"
#include "movie/PolylineTools.h"
#include "plugin/ExportSettings.h"
#include "raster/CompassWalk.h"
#include "raster/TraceContext.h"

namespace {

using compass::Heading;

// A contour corner: the pixel's position plus the offset, held at float precision.
DVector CornerPoint(std::int32_t x, std::int32_t y, compass::CornerSign sign, double offset) {
  return DVector(static_cast<float>(x + sign.x * offset), static_cast<float>(y + sign.y * offset),
                 0.0);
}

// Appends a copy of the first point. The copy is taken before the push, since growing the
// polyline moves its points.
void CloseAgain(Polyline& p) {
  const DVector first = p.data[0];
  p.Push(first);
}

// How a traced contour's corners are placed and how far smoothing may move them.
enum class ContourKind {
  // A region's outer contour: it keeps every pixel of the region, and where the region reaches
  // the raster's border it runs along the frame's edge.
  Region,
  // A hole: it keeps clear of every pixel of the region round it.
  Hole,
};

// The bound that keeps a corner's averaged point on the outside of the pixel corner it stands
// for: beyond it, away from the walked pixels, for a region; on the walked (hole) side for a
// hole. The contours of neighbouring regions then always overlap, whatever smoothing does.
SmoothingBound CornerBound(std::int32_t x, std::int32_t y, compass::CornerSign sign, ContourKind kind) {
  const double edge = RasterVectorizer::kBorderCornerOffset;
  const int turn = kind == ContourKind::Region ? 1 : -1;
  return SmoothingBound{DVector(x + sign.x * edge, y + sign.y * edge, 0.0),
                        static_cast<std::int8_t>(turn * sign.x), static_cast<std::int8_t>(turn * sign.y)};
}

// The raster's pixel (x, y) is centred on the frame's point (x, y), so the last column and row
// end half a pixel short of the frame's right and bottom edges. A region's corner there moves
// onto the edge (width or height), and its bound holds it there. On the left and top the
// corners already lie beyond the edge.
void ToFrameEdge(const TraceContext& context, std::int32_t x, std::int32_t y, compass::CornerSign sign,
                 DVector& point, SmoothingBound& bound) {
  if (sign.x > 0 && x == context.width - 1) point.x = bound.limit.x = context.width;
  if (sign.y > 0 && y == context.height - 1) point.y = bound.limit.y = context.height;
}

// Walks from the first pixel (x, y) and collects the start point and every corner into p (so
// the closing corner repeats the start), with the bound of each in bounds. False when the walk
// did not close or p could not grow.
template <class Inside>
bool WalkPoints(const TraceContext& context, std::int32_t x, std::int32_t y, Inside&& inside,
                ContourKind kind, Polyline& p, Stack<SmoothingBound>& bounds) {
  const double d = RasterVectorizer::kFillCornerOffset;
  auto add = [&](std::int32_t cx, std::int32_t cy, compass::CornerSign sign) {
    DVector point = CornerPoint(cx, cy, sign, d);
    SmoothingBound bound = CornerBound(cx, cy, sign, kind);
    if (kind == ContourKind::Region) ToFrameEdge(context, cx, cy, sign, point, bound);
    p.Push(point);
    bounds.Push(bound);
  };
  add(x, y, {-1, -1});
  const bool closed = compass::Walk(x, y, context.WalkLimit(), inside,
                                    [&](std::int32_t cx, std::int32_t cy, Heading run, Heading next) {
                                      add(cx, cy, compass::CornerOf(run, next));
                                      return true;
                                    });
  return closed && !IsOutOfMemory() && bounds.count == p.count;
}

// One run of the filled-region stage over the converter's raster.
class FillRegionRun {
 public:
  FillRegionRun(FrameConverter& converter, ShapeList& shapes)
      : converter_(converter),
        zbuffer_(converter.zbuffer),
        shapes_(shapes),
        context_(converter.zbuffer.width, converter.zbuffer.height) {}

  ~FillRegionRun() {
    HostFreeAndNull(colours_);
    HostFreeAndNull(probed_);
  }

  // 1 done, 0 stopped or out of memory.
  std::int32_t Run(std::int32_t from, std::int32_t to) {
    if (IsOutOfMemory()) return 0;
    if (!zbuffer_.ids || zbuffer_.width <= 0 || zbuffer_.height <= 0) return 1;  // no pixels
    if (!context_.Ready() || !ReadColours() || !AllocateProbes()) return OutOfMemory();
    const std::int32_t width = context_.width, height = context_.height;
    std::int32_t regions = 0;
    for (std::int32_t y = 0; y < height; ++y) {
      ProgressUpdate(y, height, from, to);
      if (BreakRequested(converter_.settings)) return 0;
      for (std::int32_t x = 0; x < width; ++x) {
        const std::int32_t first = context_.Index(x, y);
        if (context_.label[first] != 0) continue;
        if (!Region(x, y, ++regions)) return OutOfMemory();
      }
    }
    return 1;
  }

 private:
  FrameConverter& converter_;
  const ZBuffer& zbuffer_;
  ShapeList& shapes_;
  TraceContext context_;
  // The bitmap's colour per pixel, its three channels packed 16 bits apart.
  std::uint64_t* colours_ = nullptr;
  // Per pixel: kProbed when a hole probe has gone along its top edge heading east (see
  // ProbeLoop); kOnOuterContour when the outer contour of the region above it runs along its top
  // edge (see MarkOuterContour).
  std::uint8_t* probed_ = nullptr;
  static constexpr std::uint8_t kProbed = 1;
  static constexpr std::uint8_t kOnOuterContour = 2;
  Stack<std::int32_t> holes_;

  static std::int32_t OutOfMemory() {
    SetOutOfMemory();
    return 0;
  }

  std::size_t PixelCount() const {
    return static_cast<std::size_t>(context_.width) * static_cast<std::size_t>(context_.height);
  }

  bool ReadColours() {
    colours_ = static_cast<std::uint64_t*>(HostAlloc(PixelCount() * sizeof(std::uint64_t)));
    if (!colours_) return false;
    const HostBitmap* bitmap = zbuffer_.colour;
    for (std::int32_t y = 0; y < context_.height; ++y)
      for (std::int32_t x = 0; x < context_.width; ++x) {
        std::uint16_t r = 0, g = 0, b = 0;
        if (bitmap) (void)bitmap->GetPixel(x, y, r, g, b);  // inside the raster the bitmap matches
        colours_[context_.Index(x, y)] = (std::uint64_t{r} << 32) | (std::uint64_t{g} << 16) | b;
      }
    return true;
  }

  bool AllocateProbes() {
    probed_ = static_cast<std::uint8_t*>(HostAlloc(PixelCount()));
    if (probed_) std::memset(probed_, 0, PixelCount());
    return probed_ != nullptr;
  }

  static std::uint8_t Channel(std::uint64_t packed, int shift) {
    return static_cast<std::uint8_t>(std::min<std::uint64_t>((packed >> shift) & 0xFFFF, 255));
  }

  // Fills the region whose first pixel is (x, y) and, when that pixel belongs to an object,
  // appends its shape. False when memory ran out.
  bool Region(std::int32_t x, std::int32_t y, std::int32_t region) {
    const std::int32_t first = context_.Index(x, y);
    const std::uint64_t colour = colours_[first];
    HFMultiPolygon* shape = nullptr;
    if (!zbuffer_.IdEquals(x, y, zbuffer_.background)) shape = RegionContour(x, y, colour);
    if (IsOutOfMemory()) {
      delete shape;
      return false;
    }
    const bool filled =
        context_.Fill(x, y, region, [&](std::int32_t i) { return colours_[i] == colour; });
    if (!shape) return filled;
    if (!filled || !AddHoles(region, *shape)) {
      delete shape;
      return false;
    }
    const std::int32_t before = shapes_.count;
    shapes_.Push(shape);
    if (shapes_.count == before) {
      delete shape;
      return false;
    }
    return true;
  }

  // The shape of the region's outer contour, or null when the smoothed contour is no valid one.
  HFMultiPolygon* RegionContour(std::int32_t x, std::int32_t y, std::uint64_t colour) {
    Polyline p;
    Stack<SmoothingBound> bounds;
    const bool walked = WalkPoints(context_, x, y,
                                   [&](std::int32_t px, std::int32_t py) {
                                     return context_.Contains(px, py) &&
                                            colours_[context_.Index(px, py)] == colour;
                                   },
                                   ContourKind::Region, p, bounds);
    if (!walked) return nullptr;
    MarkOuterContour(p);
    p.count -= 1;  // the closing corner repeats the start
    SmoothPolyline(p, 1, bounds.data);
    if (p.count > 0) CloseAgain(p);
    if (!IsValidPolyline(p)) return nullptr;
    HFMultiPolygon* shape = PolylineToHFMultiPolygon(p);
    if (!shape) {  // a valid contour always makes a shape, given the memory
      SetOutOfMemory();
      return nullptr;
    }
    shape->SetFillColor(RGBA{Channel(colour, 32), Channel(colour, 16), Channel(colour, 0),
                             RasterVectorizer::kFillAlpha});
    shape->lineWidth = 0;
    return shape;
  }

  // Marks every pixel whose top edge the region's outer contour runs along heading west, from
  // the contour's corners (offset by the fill corner offset from their pixels' centres).
  //
  // The contour keeps the region 4-connected, so where the region touches itself only at a
  // pixel corner it passes through that corner into whatever lies beyond: a part of the rest of
  // the raster that touches the outside only diagonally is walked round by the outer contour
  // and lies outside it already. Such a part is no hole; cutting it out a second time would
  // fill it again.
  void MarkOuterContour(const Polyline& corners) {
    for (std::int32_t i = 1; i < corners.count; ++i) {
      const DVector& from = corners.data[i - 1];
      const DVector& to = corners.data[i];
      if (from.y != to.y || to.x >= from.x) continue;  // not a run heading west
      // A westward run lies below its pixels' centres, less than a pixel away, and passes every
      // pixel whose centre lies between its two corners.
      const auto row = static_cast<std::int32_t>(std::floor(from.y));
      if (row < 0 || row + 1 >= context_.height) continue;
      const auto first = std::max(static_cast<std::int32_t>(std::ceil(to.x)), 0);
      const auto last = std::min(static_cast<std::int32_t>(std::floor(from.x)), context_.width - 1);
      for (std::int32_t col = first; col <= last; ++col)
        probed_[context_.Index(col, row + 1)] |= kOnOuterContour;
    }
  }

  // The holes of a region are the 4-connected parts of the rest of the raster that it encloses:
  // parts that reach no outer row or column and that its outer contour does not already leave
  // out. Each is found from its first pixel, whose upper and
  // left neighbours belong to the region, so every such pixel below one of the region's spans is
  // probed. Holes are added in the row-major order of their first pixels.
  bool AddHoles(std::int32_t region, HFMultiPolygon& shape) {
    holes_.count = 0;
    const std::int32_t width = context_.width, height = context_.height;
    for (std::int32_t s = 0; s < context_.spans.count; ++s) {
      const TraceContext::Span span = context_.spans.data[s];
      const std::int32_t y = span.y + 1;
      if (y >= height - 1) continue;
      const std::int32_t x0 = std::max(span.x0, 1), x1 = std::min(span.x1, width - 2);
      for (std::int32_t x = x0; x <= x1; ++x) {
        const std::int32_t i = context_.Index(x, y);
        if (context_.label[i] == region || context_.label[i - 1] != region || probed_[i] != 0)
          continue;
        std::int32_t holeFirst = 0;
        if (ProbeLoop(x, y, region, holeFirst)) holes_.Push(holeFirst);
      }
    }
    if (IsOutOfMemory()) return false;
    std::sort(holes_.data, holes_.data + holes_.count);
    for (std::int32_t h = 0; h < holes_.count; ++h)
      if (!AddHole(holes_.data[h] % width, holes_.data[h] / width, region, shape)) return false;
    return true;
  }

  // Walks the border of the part of the rest of the raster that holds (x0, y0) from there, and
  // answers whether it is a hole of the region, with its first pixel. The walk goes along one
  // closed loop of pixel edges between that part and the region: either the part's outer border
  // (a hole when it reaches no outer row or column), or a border round the region itself, which
  // runs the other way round and so encloses a negative area.
  //
  // Every pixel at which the loop turns from north to east is marked probed, so no loop is
  // walked twice. A walk stops early on reaching an outer row or column, or a pixel an earlier
  // walk marked: that earlier walk was on the same loop and stopped early too, so it is no hole.
  // The walks of one region therefore go along each edge of its border at most once.
  bool ProbeLoop(std::int32_t x0, std::int32_t y0, std::int32_t region, std::int32_t& first) {
    const std::int32_t width = context_.width, height = context_.height;
    const std::int32_t start = context_.Index(x0, y0);
    probed_[start] |= kProbed;
    first = start;
    std::int64_t twiceArea = 0;  // shoelace sum over the corners at twice their coordinates
    std::int64_t px = 2 * x0 - 1, py = 2 * y0 - 1;
    const auto inside = [&](std::int32_t x, std::int32_t y) {
      return context_.Contains(x, y) && context_.label[context_.Index(x, y)] != region;
    };
    const auto corner = [&](std::int32_t x, std::int32_t y, Heading run, Heading next) {
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return false;
      const compass::CornerSign s = compass::CornerOf(run, next);
      const std::int64_t cx = 2 * std::int64_t{x} + s.x, cy = 2 * std::int64_t{y} + s.y;
      twiceArea += px * cy - cx * py;
      px = cx;
      py = cy;
      if (run == compass::kNorth && next == compass::kEast) {
        const std::int32_t i = context_.Index(x, y);
        if (i != start) {
          if (probed_[i] & kProbed) return false;
          probed_[i] |= kProbed;
          first = std::min(first, i);
        }
      }
      return true;
    };
    return compass::Walk(x0, y0, context_.WalkLimit(), inside, corner) && twiceArea > 0;
  }

  // Adds the contour of the hole whose first pixel is (x, y), counter-clockwise, as a new
  // contour of the shape; a hole that smoothing empties is left out. ProbeLoop found the hole
  // clear of the outer rows and columns, so its corners lie inside the frame. False when memory
  // ran out.
  bool AddHole(std::int32_t x, std::int32_t y, std::int32_t region, HFMultiPolygon& shape) {
    Polyline p;
    Stack<SmoothingBound> bounds;
    const bool walked = WalkPoints(context_, x, y,
                                   [&](std::int32_t px, std::int32_t py) {
                                     return context_.Contains(px, py) &&
                                            context_.label[context_.Index(px, py)] != region;
                                   },
                                   ContourKind::Hole, p, bounds);
    if (IsOutOfMemory()) return false;
    if (!walked) return true;
    p.count -= 1;
    SmoothPolyline(p, 1, bounds.data);
    if (p.count == 0) return true;
    CloseAgain(p);
    ReversePolyline(p);
    if (IsOutOfMemory() || !shape.NewContour()) return false;
    AddPolylineContour(p, &shape);
    // Without memory for the points in twips the new contour stays empty.
    return shape.ContourAt(shape.ContourCount() - 1)->records.Count() ==
           static_cast<std::size_t>(p.count);
  }
};

}  // namespace

std::int32_t RasterVectorizer::VectorizeFillRegions(FrameConverter& converter, ShapeList& shapes,
                                                    std::int32_t from, std::int32_t to) {
  FillRegionRun run(converter, shapes);
  return run.Run(from, to);
}
