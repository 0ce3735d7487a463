// The output stages of the hidden-surface styles over the scenes of the beam-tree benchmark
// (bench/BeamTreeScenes.h), made a scene document with the editor camera at the eye: each frame
// is rendered through the driver's steps, and the stages after the beam tree are timed on their
// own: the style's output routine for every object (merging the visible fragments back into
// pieces, the face net, the filing into shape buckets), the projection and the shape building.
// The argument is the number of polygons wanted facing the eye; the counters say how many were
// built ("polygons"), how many fragments the second pass left ("fragments"), how many segments
// were filed ("segments") and how many shapes were made ("shapes"); emit_peak_MB is the most heap
// the output routines added at any moment over what was live before them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "bench/BeamTreeScenes.h"
#include "bench/RendererFrameStart.h"
#include "bench/StageClock.h"
#include "bench/StageHeap.h"
#include "bsp/BSPPolyObj.h"
#include "bsp/BSPRenderer.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "bsp/EdgeStoragePool.h"
#include "bsp/ShapeBucketList.h"
#include "host/HostDocument.h"
#include "host/HostServices.h"
#include "host/HostView.h"
#include "movie/HFObject.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "tests/support/TestScene.h"

namespace {

using stageclock::StageTimer;
using stageheap::StageHeapMark;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The scene as scene-file text: one polygon object per scene object, corners that coincide made
// one point, so that neighbouring polygons share their edges as a modeller's mesh does.
std::string SceneFileText(const std::vector<beamscenes::SceneObject>& objects) {
  std::string text = R"({"ravelinScene": 1, "view": {"editor": {"position": [0, 0, 0]}}, "objects": [)";
  for (size_t o = 0; o < objects.size(); ++o) {
    std::map<std::tuple<double, double, double>, int> numbers;
    std::string points, polygons;
    for (const beamscenes::Corners& corners : objects[o]) {
      polygons += polygons.empty() ? "[" : ",[";
      for (size_t k = 0; k < corners.size(); ++k) {
        const Point4& c = corners[k];
        const auto [at, added] = numbers.try_emplace({c.x, c.y, c.z}, static_cast<int>(numbers.size()));
        if (added)
          points += (points.empty() ? "[" : ",[") + Number(c.x) + "," + Number(c.y) + "," + Number(c.z) + "]";
        polygons += (k ? "," : "") + std::to_string(at->second);
      }
      polygons += "]";
    }
    text += (o ? "," : "") + std::string(R"({"type": "polygon", "name": "Object)") + std::to_string(o) +
            R"(", "points": [)" + points + R"(], "polygons": [)" + polygons + "]}";
  }
  return text + "]}";
}

struct StageTimes {
  double emit = 0, project = 0, shapes = 0;
  std::size_t emitPeak = 0;
  std::int64_t polygons = 0, fragments = 0, segments = 0, shapes_made = 0;
};

std::int64_t FiledSegments(const ShapeBucketList& buckets) {
  std::int64_t n = 0;
  for (std::int32_t b = 0; b < buckets.buckets.count; ++b)
    for (std::int32_t k = 0; k < buckets.buckets.data[b].batches.count; ++k)
      n += buckets.buckets.data[b].batches.data[k].segments.count;
  return n;
}

// One frame through the driver's steps; the stages after the second pass add to times.
void RenderFrame(HostDocumentData* document, ExportSettings& settings, StageTimes& times) {
  const EdgeStorageScope edgeStorage;  // as the renderer's frame recycles edge arrays
  BSPRenderer renderer;
  renderer.Init(&settings);
  Stack<HFObject*> shapes;
  {
    ShapeBucketList buckets(settings);
    Stack<BSPPolygon> clipped;
    BuildAndClip(renderer, document, clipped);
    times.polygons = clipped.count;
    BSPTree root;
    BuildBeamTree(root, clipped, renderer.view);
    renderer.view->CollectVisible(root, renderer.objects);
    times.fragments = 0;
    for (std::int32_t i = 0; i < renderer.objects.count; ++i) times.fragments += renderer.objects.data[i]->visible.count;

    {
      StageTimer timer(times.emit);
      StageHeapMark mark(times.emitPeak);
      for (std::int32_t i = 0; i < renderer.objects.count; ++i) {
        BSPPolyObj& object = *renderer.objects.data[i];
        switch (settings.renderStyle) {
          case kStyleHiddenLines: object.EmitOutlinesAndInner(buckets); break;
          case kStyleLinesByColour: object.EmitColorLines(buckets); break;
          default: object.EmitFilled(buckets); break;
        }
      }
    }
    times.segments = FiledSegments(buckets);
    {
      StageTimer timer(times.project);
      renderer.view->Project(buckets);
    }
    StageTimer timer(times.shapes);
    buckets.BuildShapes(settings.renderStyle, shapes);
  }
  renderer.Cleanup();
  times.shapes_made = shapes.count;
  for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
}

void Report(benchmark::State& state, const char* name, double seconds) {
  state.counters[std::string(name) + "_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

void Output(benchmark::State& state, beamscenes::Scene scene, std::int32_t style) {
  (void)HostInitServiceTable(&stageheap::MarkedServiceTable());  // refuses only a null table
  TestScene document(SceneFileText(beamscenes::MakeScene(scene, static_cast<int>(state.range(0)))));
  ExportSettings settings;
  settings.SetDefaults();
  settings.width = 640;
  settings.height = 480;
  settings.renderStyle = style;
  settings.lineStyle.outlines = 1;
  settings.lineStyle.creases = 1;
  settings.document = document.document();
  StageTimes times;
  for (auto _ : state) RenderFrame(document.document(), settings, times);
  Report(state, "emit", times.emit);
  Report(state, "project", times.project);
  Report(state, "shapes", times.shapes);
  state.counters["emit_peak_MB"] = static_cast<double>(times.emitPeak) / 1e6;
  state.counters["polygons"] = static_cast<double>(times.polygons);
  state.counters["fragments"] = static_cast<double>(times.fragments);
  state.counters["segments"] = static_cast<double>(times.segments);
  state.counters["shapes"] = static_cast<double>(times.shapes_made);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Output, hidden_lines_layers, beamscenes::kLayers, kStyleHiddenLines)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, hidden_lines_torus, beamscenes::kTorus, kStyleHiddenLines)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, hidden_lines_cubes, beamscenes::kCubes, kStyleHiddenLines)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, lines_by_colour_layers, beamscenes::kLayers, kStyleLinesByColour)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, lines_by_colour_torus, beamscenes::kTorus, kStyleLinesByColour)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, lines_by_colour_cubes, beamscenes::kCubes, kStyleLinesByColour)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, filled_layers, beamscenes::kLayers, kStyleFilled)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, filled_torus, beamscenes::kTorus, kStyleFilled)->Apply(Sizes);
BENCHMARK_CAPTURE(Output, filled_cubes, beamscenes::kCubes, kStyleFilled)->Apply(Sizes);

}  // namespace
