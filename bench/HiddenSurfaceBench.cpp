// One frame of the polygon renderer on a torus, timed as a whole and by stage: the stages are the
// renderer driver's own steps, called in its order, each timed on its own. In the wire frame the
// output routine and the shape building are taken apart further, into the merging of fragments,
// the face net with its filing, the chaining of each batch and the making of its shape.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPRenderer.h"
#include "bsp/BSPTree.h"
#include "bsp/ObjNetz.h"
#include "bsp/OutlineTracer.h"
#include "bsp/ShapeBucketList.h"
#include "host/HostDocument.h"
#include "host/HostServices.h"
#include "host/HostView.h"
#include "movie/HFMultiPolygon.h"
#include "movie/HFObject.h"
#include "movie/PolylineTools.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "tests/support/TestScene.h"

namespace {

// The stages are timed in the thread's processor time, which other processes on a busy machine
// do not inflate; page faults count, as the kernel's time for this thread.
struct Clock {
  static double now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  }
};

double Seconds(double from) { return Clock::now() - from; }

// A torus of ring x pipe quads, turned by tilt degrees about x, in front of the editor camera.
std::string TorusScene(int ring, int pipe, int tilt) {
  return SceneText(R"({"type": "torus", "name": "Torus", "radius": 3, "pipeRadius": 1, "segments": [)" +
                   std::to_string(ring) + "," + std::to_string(pipe) + R"(], "rotation": [)" +
                   std::to_string(tilt) + ", 0, 0]}");
}

struct StageTimes {
  double build = 0, clip = 0, pass1 = 0, pass2 = 0, merge = 0, net = 0, emit = 0, project = 0,
         chain = 0, shapes = 0;
};

// The wire frame's output routine taken apart: the merging of each object's fragments, then its
// face net, whose hard lines are filed under the object's outline key.
void EmitWireFrame(BSPObjectList& objects, ShapeBucketList& buckets, StageTimes& times) {
  for (std::int32_t i = 0; i < objects.count; ++i) {
    BSPPolyObj& object = *objects.data[i];
    auto t = Clock::now();
    Stack<Stack<BSPEdge>> pieces;
    object.GroupFragments(pieces);
    times.merge += Seconds(t);
    t = Clock::now();
    {
      ObjNetz net;
      net.Build(object.hostObject, object.polygons, object.points, pieces);
      Stack<LineSegment> lines;
      net.CollectHardLines(lines);
      const LineStyle& style = object.settings.lineStyle;
      ShapeBucketKey key;
      key.kind = ShapeBucketKey::kOutline;
      key.fillColour = RGBA{255, 255, 255, 255};
      key.lineColour = style.lineRGBA;
      key.lineWidth = style.lineWidth == 0 ? 1 : 20 * style.lineWidth;
      key.source = &object;
      buckets.AddSegments(lines, key);
    }
    object.ReleasePolygons();
    times.net += Seconds(t);
  }
}

// The outline shapes taken apart: each batch chained into polylines, then made a line shape.
void BuildOutlineShapes(const ShapeBucketList& buckets, Stack<HFObject*>& shapes, StageTimes& times) {
  for (std::int32_t b = 0; b < buckets.buckets.count; ++b) {
    const ShapeBucket& bucket = buckets.buckets.data[b];
    if (bucket.key.kind != ShapeBucketKey::kOutline) continue;
    for (std::int32_t k = 0; k < bucket.batches.count; ++k) {
      auto t = Clock::now();
      PolylineList polylines;
      ChainLinePolylinesFromVector(bucket.batches.data[k].segments, polylines, 0.0001, nullptr);
      times.chain += Seconds(t);
      t = Clock::now();
      for (std::int32_t i = 0; i < polylines.count; ++i) SimplifyPolyline(*polylines.data[i], 0);
      DropSmallPolylines(polylines, 2.0, 0);
      HFMultiPolygon* shape = PolylinesToShape(&polylines, 0);
      polylines.DestroyAll();
      if (shape) {
        shape->fillType = 0;
        shape->SetLineColor(bucket.key.lineColour);
        shape->lineWidth = bucket.key.lineWidth;
        shapes.Push(shape);
      }
      times.shapes += Seconds(t);
    }
  }
}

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
      renderer.view->ClipBuilt(built, clipped);
    }
    times.build += Seconds(t);

    const bool wire = settings.renderStyle == kStyleWireFrame;
    BSPTree root;
    if (wire) {
      t = Clock::now();
      renderer.view->ClipAll(clipped);
      times.clip += Seconds(t);
      EmitWireFrame(renderer.objects, buckets, times);
    } else {
      t = Clock::now();
      BuildBeamTree(root, clipped, renderer.view);
      times.pass1 += Seconds(t);
      t = Clock::now();
      renderer.view->CollectVisible(root, renderer.objects);
      times.pass2 += Seconds(t);
      t = Clock::now();
      for (std::int32_t i = 0; i < renderer.objects.count; ++i)
        renderer.objects.data[i]->EmitOutlinesAndInner(buckets);
      times.emit += Seconds(t);
    }

    t = Clock::now();
    renderer.view->Project(buckets);
    times.project += Seconds(t);

    if (wire) {
      BuildOutlineShapes(buckets, shapes, times);
    } else {
      t = Clock::now();
      buckets.BuildShapes(settings.renderStyle, shapes);
      times.shapes += Seconds(t);
    }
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
  if (style == kStyleWireFrame) {
    state.counters["clip_ms"] = times.clip / n;
    state.counters["merge_ms"] = times.merge / n;
    state.counters["net_ms"] = times.net / n;
    state.counters["chain_ms"] = times.chain / n;
  } else {
    state.counters["pass1_ms"] = times.pass1 / n;  // sorting and the first pass
    state.counters["pass2_ms"] = times.pass2 / n;
    state.counters["emit_ms"] = times.emit / n;
  }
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
