// One frame of the polygon renderer on a torus, timed as a whole and by stage: the stages are the
// renderer driver's own steps, called in its order, each timed on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPRenderer.h"
#include "bsp/BSPTree.h"
#include "bsp/ShapeBucketList.h"
#include "host/HostDocument.h"
#include "host/HostServices.h"
#include "host/HostView.h"
#include "movie/HFObject.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "tests/support/TestScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A torus of ring x pipe quads, turned by tilt degrees about x, in front of the editor camera.
std::string TorusScene(int ring, int pipe, int tilt) {
  return SceneText(R"({"type": "torus", "name": "Torus", "radius": 3, "pipeRadius": 1, "segments": [)" +
                   std::to_string(ring) + "," + std::to_string(pipe) + R"(], "rotation": [)" +
                   std::to_string(tilt) + ", 0, 0]}");
}

struct StageTimes {
  double build = 0, pass1 = 0, pass2 = 0, emit = 0, project = 0, shapes = 0;
};

// The driver's frame, step by step, with the time of each group of steps added to times.
std::int64_t RenderByStage(HostDocumentData* document, ExportSettings& settings, StageTimes& times) {
  BSPRenderer renderer;
  renderer.Init(&settings);
  Stack<HFObject*> shapes;
  {
    ShapeBucketList buckets(settings);
    auto t = Clock::now();
    renderer.document = document;
    renderer.polygonized = HostDocument::PolygonizedCopy(document);
    renderer.view->SetCamera(HostView::EditorCamera(HostDocument::ActiveView(document)));
    renderer.CollectObjects(HostDocument::FirstObject(renderer.polygonized), 0);
    renderer.WeldObjects();
    Stack<BSPPolygon> built, clipped;
    for (std::int32_t i = 0; i < renderer.objects.count; ++i) {
      renderer.objects.data[i]->BuildPolygons(built, renderer.view);
      while (built.count > 0) {
        BSPPolygon polygon = built.Pop();
        BSPPolygon part;
        if (renderer.view->ClipToFrustum(polygon, part, 0)) clipped.Push(part);
      }
    }
    const bool wire = settings.renderStyle == kStyleWireFrame;
    if (wire) renderer.view->ClipAll(clipped);
    times.build += Seconds(t);

    BSPTree root;
    if (!wire) {
      t = Clock::now();
      BuildBeamTree(root, clipped, renderer.view);
      times.pass1 += Seconds(t);
      t = Clock::now();
      renderer.view->CollectVisible(root, renderer.objects);
      times.pass2 += Seconds(t);
    }

    t = Clock::now();
    for (std::int32_t i = 0; i < renderer.objects.count; ++i) {
      if (wire) renderer.objects.data[i]->EmitOutlines(buckets);
      else renderer.objects.data[i]->EmitOutlinesAndInner(buckets);
    }
    times.emit += Seconds(t);

    t = Clock::now();
    renderer.view->Project(buckets);
    times.project += Seconds(t);

    t = Clock::now();
    buckets.BuildShapes(settings.renderStyle, shapes);
    times.shapes += Seconds(t);
  }
  renderer.Cleanup();
  const std::int64_t count = shapes.count;
  for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
  return count;
}

void Frame(benchmark::State& state, std::int32_t style, int tilt) {
  (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
  const int faces = static_cast<int>(state.range(0));
  // About twice as many quads round the ring as round the pipe.
  int pipe = 1;
  while (2 * (pipe + 1) * (pipe + 1) <= faces) ++pipe;
  const int ring = faces / pipe;
  TestScene scene(TorusScene(ring, pipe, tilt));
  ExportSettings settings;
  settings.SetDefaults();
  settings.width = 640;
  settings.height = 480;
  settings.renderStyle = style;
  settings.document = scene.document();
  StageTimes times;
  std::int64_t shapes = 0;
  for (auto _ : state) shapes = RenderByStage(scene.document(), settings, times);
  const double n = static_cast<double>(state.iterations()) / 1000.0;  // per frame, in ms
  state.counters["build_ms"] = times.build / n;
  if (style != kStyleWireFrame) {
    state.counters["pass1_ms"] = times.pass1 / n;  // sorting and the first pass
    state.counters["pass2_ms"] = times.pass2 / n;
  }
  state.counters["emit_ms"] = times.emit / n;
  state.counters["project_ms"] = times.project / n;
  state.counters["shapes_ms"] = times.shapes / n;
  state.counters["faces"] = ring * pipe;
  state.counters["shapes"] = static_cast<double>(shapes);
}

// Wire frame of a torus seen from above at an angle: build and clip, face nets with merging and
// the edge output, projection of the buckets, movie shapes.
void BM_WireFrameTorus(benchmark::State& state) { Frame(state, kStyleWireFrame, 40); }
BENCHMARK(BM_WireFrameTorus)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Hidden lines of a torus seen from the side: build and clip, sorting and the beam tree's
// first pass, the second pass, merging and output, projection, movie shapes.
void BM_HiddenLinesTorus(benchmark::State& state) { Frame(state, kStyleHiddenLines, 10); }
BENCHMARK(BM_HiddenLinesTorus)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
