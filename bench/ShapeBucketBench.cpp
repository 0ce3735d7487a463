#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bsp/OutlineTracer.h"
#include "bsp/ShapeBucketList.h"
#include "export/Progress.h"
#include "foundation/stack"
#include "host/HostServices.h"
#include "movie/HFObject.h"
#include "platform/hostapp/ServiceTable.h"

// Shape building over the edges of a grid mesh of square quads, tilted away from a camera 30
// units off, for about 10 000 and 100 000 segments. The mesh is cut into objects of 10 by 10
// quads; each object files its edges (or, for the fills, the directed sides of its quads) as
// one list. Each stage is timed on its own: filing and projection, the three render styles'
// building, and the chaining and tracing of all pieces at once.
namespace {

void UseHost() {
  (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
  ProgressReset();
}

constexpr int kObjectQuads = 10;

// The side of the grid, in quads, whose edges number about n.
int GridSide(int n, bool sides) { return std::max(2, static_cast<int>(std::sqrt(sides ? n / 4.0 : n / 2.0))); }

DVector Corner(int i, int j, int side) {
  const double s = 20.0 / side;
  return DVector(-10 + i * s, -10 + j * s * 0.7, (j * s) * 0.7);
}

// Per object, its quads' edges (each shared edge once), or the four directed sides of each quad.
std::vector<std::vector<LineSegment>> GridObjects(int n, bool sides) {
  const int side = GridSide(n, sides);
  const int objects = (side + kObjectQuads - 1) / kObjectQuads;
  std::vector<std::vector<LineSegment>> lists(static_cast<size_t>(objects) * objects);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      auto& list = lists[static_cast<size_t>(i / kObjectQuads) * objects + j / kObjectQuads];
      const DVector p = Corner(i, j, side), q = Corner(i + 1, j, side), r = Corner(i + 1, j + 1, side),
                    s = Corner(i, j + 1, side);
      if (sides) {
        list.push_back({p, q});
        list.push_back({q, r});
        list.push_back({r, s});
        list.push_back({s, p});
        continue;
      }
      list.push_back({p, q});
      list.push_back({s, p});
      if (i == side - 1) list.push_back({q, r});
      if (j == side - 1) list.push_back({r, s});
    }
  std::mt19937 random(7);
  for (auto& list : lists) std::shuffle(list.begin(), list.end(), random);
  return lists;
}

DMatrix Camera() {
  DMatrix m;
  m.offset = DVector(0, 0, 30);
  return m;
}

// One object per list; the distinct addresses stand for the polygon objects.
std::vector<char> g_objects(100000);

void Fill(ShapeBucketList& list, const std::vector<std::vector<LineSegment>>& lists, std::int32_t kind) {
  for (size_t k = 0; k < lists.size(); ++k) {
    Stack<LineSegment> s;
    s.Reserve(static_cast<std::int32_t>(lists[k].size()));
    for (const LineSegment& p : lists[k]) s.Push(p);
    ShapeBucketKey key;
    key.kind = kind;
    key.lineWidth = 20;
    key.fillColour = RGBA{static_cast<std::uint8_t>(k % 7 * 30), 100, 100, 255};
    key.source = reinterpret_cast<const BSPPolyObj*>(&g_objects[k]);
    list.AddSegments(s, key);
  }
}

std::int64_t Count(const std::vector<std::vector<LineSegment>>& lists) {
  std::int64_t n = 0;
  for (const auto& l : lists) n += static_cast<std::int64_t>(l.size());
  return n;
}

void Finish(benchmark::State& state, std::int64_t segments, Stack<HFObject*>* shapes) {
  if (shapes) {
    for (std::int32_t i = 0; i < shapes->count; ++i) delete shapes->data[i];
    shapes->Clear();
  }
  state.counters["segments"] = static_cast<double>(segments);
  state.SetItemsProcessed(state.iterations() * segments);
}

void BM_FileAndProject(benchmark::State& state) {
  UseHost();
  const auto lists = GridObjects(static_cast<int>(state.range(0)), false);
  ExportSettings settings;
  for (auto _ : state) {
    ShapeBucketList list(settings);
    Fill(list, lists, ShapeBucketKey::kInner);
    list.ProjectToScreen(Camera(), 400.0f, 640, 480);
    benchmark::DoNotOptimize(list.buckets.data);
  }
  Finish(state, Count(lists), nullptr);
}

// A built style: the filing and projection are done outside the timing.
void BM_Build(benchmark::State& state, std::int32_t style) {
  UseHost();
  const bool fills = style == 10043;
  const auto lists = GridObjects(static_cast<int>(state.range(0)), fills);
  const auto lines = fills ? GridObjects(static_cast<int>(state.range(0)), false) : lists;
  ExportSettings settings;
  Stack<HFObject*> shapes;
  std::int64_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = new ShapeBucketList(settings);
    Fill(*list, lists, style == 10041 ? ShapeBucketKey::kInner : fills ? ShapeBucketKey::kFillWithOutline
                                                                        : ShapeBucketKey::kOutline);
    if (fills) Fill(*list, lines, ShapeBucketKey::kInner);
    list->ProjectToScreen(Camera(), 400.0f, 640, 480);
    state.ResumeTiming();
    list->BuildShapes(style, shapes);
    state.PauseTiming();
    made = shapes.count;
    delete list;
    for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
    shapes.Clear();
    state.ResumeTiming();
  }
  state.counters["shapes"] = static_cast<double>(made);
  Finish(state, Count(lists) + (fills ? Count(lines) : 0), &shapes);
}

// All pieces of the projected grid in one stack.
Stack<LineSegment> Projected(int n, bool sides) {
  const auto lists = GridObjects(n, sides);
  ExportSettings settings;
  ShapeBucketList list(settings);
  Fill(list, lists, ShapeBucketKey::kInner);
  list.ProjectToScreen(Camera(), 400.0f, 640, 480);
  Stack<LineSegment> all;
  all.Reserve(static_cast<std::int32_t>(Count(lists)));
  for (std::int32_t b = 0; b < list.buckets.count; ++b)
    for (std::int32_t k = 0; k < list.buckets.data[b].batches.count; ++k)
      all.Append(list.buckets.data[b].batches.data[k].segments);
  std::vector<LineSegment> v(all.data, all.data + all.count);
  std::mt19937 random(9);
  std::shuffle(v.begin(), v.end(), random);
  for (std::int32_t i = 0; i < all.count; ++i) all.data[i] = v[i];
  return all;
}

void BM_Chain(benchmark::State& state) {
  UseHost();
  const Stack<LineSegment> pieces = Projected(static_cast<int>(state.range(0)), false);
  std::int32_t made = 0;
  for (auto _ : state) {
    PolylineList out;
    ChainLinePolylinesFromVector(pieces, out, 0.05, nullptr);
    made = out.count;
  }
  state.counters["polylines"] = made;
  Finish(state, pieces.count, nullptr);
}

void BM_Trace(benchmark::State& state) {
  UseHost();
  const Stack<LineSegment> pieces = Projected(static_cast<int>(state.range(0)), true);
  std::int32_t made = 0;
  for (auto _ : state) {
    PolylineList out;
    TraceFillContoursFromVector(pieces, out, 0.5, nullptr);
    made = out.count;
  }
  state.counters["contours"] = made;
  Finish(state, pieces.count, nullptr);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->ArgName("n")->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_FileAndProject)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Build, outlines_10039, 10039)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Build, lines_10041, 10041)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Build, fills_10043, 10043)->Apply(Sizes);
BENCHMARK(BM_Chain)->Apply(Sizes);
BENCHMARK(BM_Trace)->Apply(Sizes);
