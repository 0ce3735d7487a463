// A disc of n triangles that all share its centre, as the caps of spheres and cylinders and
// polygon fans do, for 10 000, 40 000 and 160 000 triangles: the places where every piece
// meeting at the centre used to be looked at again for each other one. The chaining of the
// disc's projected edges, the host's adjacency over it with the lookup of every polygon's
// edges, and whole polygon-style frames of it through the renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bsp/BSPRenderer.h"
#include "bsp/OutlineTracer.h"
#include "export/Progress.h"
#include "host/HostAdjacency.h"
#include "host/HostServices.h"
#include "movie/HFObject.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "tests/support/TestScene.h"

namespace {

void UseHost() {
  (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
  ProgressReset();
}

// Rim point k of n on a circle of the given radius around (cx, cy), at depth z.
DVector Rim(int k, int n, double cx, double cy, double radius, double z) {
  const double a = 2 * M_PI * k / n;
  return DVector(cx + radius * std::cos(a), cy + radius * std::sin(a), z);
}

// The disc's edges as a wire frame projects them: every spoke from the centre and every rim
// piece once, in pixels with the depth in z. A frame hands them over triangle by triangle, so
// the pieces that meet at a rim point lie close together. Shuffled, nearly every step of the
// chaining reads memory it has not touched for long: the difference between the two is what
// the caches cost a large set, on top of the work itself.
Stack<LineSegment> ProjectedFan(int n, bool shuffled) {
  std::vector<LineSegment> pieces;
  const DVector centre(320, 240, 300);
  for (int k = 0; k < n; ++k) {
    const DVector p = Rim(k, n, 320, 240, 200, 300), q = Rim(k + 1, n, 320, 240, 200, 300);
    pieces.push_back(k % 2 ? LineSegment{centre, p} : LineSegment{p, centre});
    pieces.push_back({p, q});
  }
  if (shuffled) {
    std::mt19937 random(3);
    std::shuffle(pieces.begin(), pieces.end(), random);
  }
  Stack<LineSegment> s;
  s.Reserve(static_cast<std::int32_t>(pieces.size()));
  for (const LineSegment& p : pieces) s.Push(p);
  return s;
}

// The disc's host polygons: point 0 the centre, points 1 .. n the rim.
std::vector<std::int32_t> FanPolygons(int n) {
  std::vector<std::int32_t> table;
  for (int k = 0; k < n; ++k) {
    const std::int32_t a = 1 + k, b = 1 + (k + 1) % n;
    table.insert(table.end(), {0, b, a, a});
  }
  return table;
}

void BM_FanChain(benchmark::State& state, bool shuffled) {
  UseHost();
  const Stack<LineSegment> pieces = ProjectedFan(static_cast<int>(state.range(0)), shuffled);
  std::int32_t made = 0;
  for (auto _ : state) {
    PolylineList out;
    ChainLinePolylinesFromVector(pieces, out, 0.0001, nullptr);
    made = out.count;
  }
  state.counters["polylines"] = made;
  state.SetItemsProcessed(state.iterations() * pieces.count);
}

// The adjacency built, then both neighbours looked up across every edge of every polygon, as
// the edge flags and the beam planes of a polygon object do.
void BM_FanAdjacency(benchmark::State& state) {
  UseHost();
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::int32_t> table = FanPolygons(n);
  std::int64_t found = 0;
  for (auto _ : state) {
    HostAdjacency adjacency;
    if (!adjacency.Build(n + 1, table.data(), n)) {
      state.SkipWithError("no adjacency");
      return;
    }
    found = 0;
    for (int i = 0; i < n; ++i) {
      const std::int32_t* p = &table[static_cast<std::size_t>(i) * 4];
      for (int k = 0; k < 3; ++k) {
        std::int32_t first = -1, second = -1;
        adjacency.EdgeNeighbours(p[k], p[(k + 1) % 3], &first, &second);
        found += second >= 0;
      }
    }
  }
  state.counters["shared_edges"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * n);
}

// The disc as a scene's polygon object, seen face on and whole through the editor camera.
std::string FanScene(int n) {
  std::string points = "[[0, 0, 0]", polygons = "[";
  for (int k = 0; k < n; ++k) {
    const DVector p = Rim(k, n, 0, 0, 3, 0);
    char point[64];
    std::snprintf(point, sizeof point, ", [%.17g, %.17g, 0]", p.x, p.y);
    points += point;
    polygons += std::string(k ? ", " : "") + "[0, " + std::to_string(1 + (k + 1) % n) + ", " + std::to_string(1 + k) + "]";
  }
  return SceneText(R"({"type": "polygon", "name": "Fan", "points": )" + points + "], \"polygons\": " + polygons + "]}");
}

void BM_FanFrame(benchmark::State& state, std::int32_t style) {
  UseHost();
  TestScene scene(FanScene(static_cast<int>(state.range(0))));
  ExportSettings settings;
  settings.SetDefaults();
  settings.width = 480;
  settings.height = 360;
  settings.renderStyle = style;
  settings.faceMode = kFaceModeKeepBack;  // the disc is drawn whichever way it faces
  settings.document = scene.document();
  std::int64_t made = 0;
  for (auto _ : state) {
    Stack<HFObject*> shapes;
    BSPRenderer renderer;
    renderer.Init(&settings);
    renderer.Render(scene.document(), shapes);
    renderer.Cleanup();
    made = shapes.count;
    for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
  }
  state.counters["shapes"] = static_cast<double>(made);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(40000)->Arg(160000)->ArgName("triangles")->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FanChain, frame_order, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FanChain, shuffled, true)->Apply(Sizes);
BENCHMARK(BM_FanAdjacency)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FanFrame, wire_frame, kStyleWireFrame)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FanFrame, hidden_lines, kStyleHiddenLines)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FanFrame, lines_by_colour, kStyleLinesByColour)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FanFrame, filled, kStyleFilled)->Apply(Sizes);
