#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/HostSelection.h"
#include "host/HostServices.h"
#include "platform/hostapp/ServiceTable.h"

namespace {

// A raster-sized set, as the coverage mask and the vectoriser's region sets use it.
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::int32_t kPixels = kWidth * kHeight;

HostSelection* RasterSet() {
  (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
  return HostSelection::Alloc();
}

// Selects every pixel of a frame into a set cleared each frame, as a mask is refilled.
void BM_SelectionSelectFrame(benchmark::State& state) {
  HostSelection* set = RasterSet();
  for (auto _ : state) {
    (void)set->Clear();
    for (std::int32_t i = 0; i < kPixels; ++i) (void)set->Select(i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  HostSelection::Free(set);
}
BENCHMARK(BM_SelectionSelectFrame);

// One membership test per pixel over a set holding every other row.
void BM_SelectionIsSelectedFrame(benchmark::State& state) {
  HostSelection* set = RasterSet();
  for (std::int32_t y = 0; y < kHeight; y += 2) {
    for (std::int32_t x = 0; x < kWidth; ++x) (void)set->Select(x + y * kWidth);
  }
  for (auto _ : state) {
    std::int32_t selected = 0;
    for (std::int32_t i = 0; i < kPixels; ++i) selected += set->IsSelected(i) ? 1 : 0;
    benchmark::DoNotOptimize(selected);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  HostSelection::Free(set);
}
BENCHMARK(BM_SelectionIsSelectedFrame);

}  // namespace
