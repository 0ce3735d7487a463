#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "export/FrameConverter.h"
#include "host/HostBitmap.h"
#include "host/HostServices.h"
#include "movie/HFObject.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "raster/RasterVectorizer.h"

namespace {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// A 640 x 480 raster cut into a grid of about `regions` rectangular cells. In the grid, each cell
// is its own object, coloured like a chessboard so that side neighbours differ. With rings,
// every cell holds a ring around a patch of another object on the background: about `regions`
// regions, a third of them shapes with one hole each. With holes, one object covers the raster
// and every cell has a background pixel in its middle.
struct BenchRaster {
  FrameConverter* converter = nullptr;
  ExportSettings settings;
  std::int32_t cells = 0;

  enum Kind { kGrid, kRings, kHoles };

  BenchRaster(std::int32_t regions, Kind kind) {
    const bool rings = kind == kRings;
    (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
    converter = new FrameConverter;
    converter->settings = &settings;
    ZBuffer& z = converter->zbuffer;
    z.Init(kWidth, kHeight);
    z.Clear();
    converter->coverage.width = kWidth;
    converter->coverage.height = kHeight;
    const std::int32_t perCell = rings ? 3 : 1;
    const double target = std::max(1.0, static_cast<double>(regions) / perCell);
    const auto cols = static_cast<std::int32_t>(std::max(1.0, std::round(std::sqrt(target * kWidth / kHeight))));
    const auto rows = static_cast<std::int32_t>(std::max(1.0, std::round(target / cols)));
    cells = cols * rows;
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        const std::int32_t cx = x * cols / kWidth, cy = y * rows / kHeight;
        // The first and last pixel of the cell, so that every pixel of it maps back to it.
        const std::int32_t x0 = (cx * kWidth + cols - 1) / cols;
        const std::int32_t x1 = ((cx + 1) * kWidth + cols - 1) / cols - 1;
        const std::int32_t y0 = (cy * kHeight + rows - 1) / rows;
        const std::int32_t y1 = ((cy + 1) * kHeight + rows - 1) / rows - 1;
        const IdPair cell{1000 + cx + cy * cols, 5};
        int colour = (cx + cy) % 2;
        IdPair id = cell;
        if (rings) {
          const std::int32_t edge = std::min({x - x0, x1 - x, y - y0, y1 - y});
          const std::int32_t span = std::min(x1 - x0, y1 - y0);
          if (edge == 0 || span < 4) {
            colour = -1;  // background between the rings
          } else if (edge > span / 3) {
            colour = 2;   // the patch in the hole
            id = IdPair{cell.lo, 6};
          } else if (edge > span / 6) {
            colour = -1;  // the hole's background around the patch
          } else {
            colour = 3;
          }
        }
        if (kind == kHoles) {
          // One object covering the raster, with a background pixel in the middle of each cell.
          id = IdPair{999, 5};
          colour = x == (x0 + x1) / 2 && y == (y0 + y1) / 2 ? -1 : 1;
        }
        if (colour < 0) continue;  // stays white background
        (void)z.colour->SetPixel(x, y, 40 + 50 * colour, 100, 30 * colour);
        z.ids[x + y * kWidth] = id;
      }
  }
  ~BenchRaster() { delete converter; }
};

void DeleteShapes(ShapeList& shapes) {
  for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
  shapes.Clear();
}

template <auto Stage>
void RunStage(benchmark::State& state, BenchRaster::Kind kind) {
  BenchRaster raster(static_cast<std::int32_t>(state.range(0)), kind);
  ShapeList shapes;
  std::int64_t made = 0;
  for (auto _ : state) {
    if (Stage(*raster.converter, shapes, 0, 100) != 1) state.SkipWithError("stage failed");
    made = shapes.count;
    DeleteShapes(shapes);
  }
  state.counters["cells"] = raster.cells;
  state.counters["shapes"] = static_cast<double>(made);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_FillRegionsGrid(benchmark::State& state) {
  RunStage<&RasterVectorizer::VectorizeFillRegions>(state, BenchRaster::kGrid);
}
void BM_FillRegionsRings(benchmark::State& state) {
  RunStage<&RasterVectorizer::VectorizeFillRegions>(state, BenchRaster::kRings);
}
// One region with `range` holes: a shape with that many contours.
void BM_FillRegionsHoles(benchmark::State& state) {
  RunStage<&RasterVectorizer::VectorizeFillRegions>(state, BenchRaster::kHoles);
}
void BM_OutlinesGrid(benchmark::State& state) {
  RunStage<&RasterVectorizer::VectorizeOutlines>(state, BenchRaster::kGrid);
}
void BM_OutlinesRings(benchmark::State& state) {
  RunStage<&RasterVectorizer::VectorizeOutlines>(state, BenchRaster::kRings);
}
BENCHMARK(BM_FillRegionsGrid)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRegionsRings)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRegionsHoles)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlinesGrid)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlinesRings)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: one read of every bitmap pixel and one pass writing a label per pixel, which any
// vectoriser of this raster needs at the least.
void BM_RasterFloorOnePass(benchmark::State& state) {
  BenchRaster raster(10, BenchRaster::kGrid);
  const HostBitmap* bitmap = raster.converter->zbuffer.colour;
  static std::int32_t labels[kWidth * kHeight];
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        std::uint16_t r, g, b;
        (void)bitmap->GetPixel(x, y, r, g, b);
        labels[x + y * kWidth] = r + g + b;
        sum += labels[x + y * kWidth];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RasterFloorOnePass)->Unit(benchmark::kMillisecond);

}  // namespace
