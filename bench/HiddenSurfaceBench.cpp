// One frame of the polygon renderer on a torus, timed as a whole and by stage: the stages are the
// renderer driver's own steps, called in its order, each timed on its own. In the wire frame the
// output routine and the shape building are taken apart further, into the merging of fragments,
// the face net with its filing, the chaining of each batch and the making of its shape.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/RendererFrameStart.h"
#include "bench/StageClock.h"
#include "bench/StageHeap.h"
#include "bsp/BSPPolyObj.h"
#include "bsp/BSPRenderer.h"
#include "bsp/BSPTree.h"
#include "bsp/EdgeStoragePool.h"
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

using stageclock::StageTimer;
using stageheap::StageHeapMark;

// A torus of ring x pipe quads, turned by tilt degrees about x, in front of the editor camera.
std::string TorusScene(int ring, int pipe, int tilt) {
  return SceneText(R"({"type": "torus", "name": "Torus", "radius": 3, "pipeRadius": 1, "segments": [)" +
                   std::to_string(ring) + "," + std::to_string(pipe) + R"(], "rotation": [)" +
                   std::to_string(tilt) + ", 0, 0]}");
}

struct StageTimes {
  double build = 0, clip = 0, pass1 = 0, pass2 = 0, merge = 0, net = 0, emit = 0, project = 0,
         chain = 0, shapes = 0;
  std::size_t emitPeak = 0;  // the most heap the output routines added over what was live before
};

// The wire frame's output routine taken apart: the merging of each object's fragments, then its
// face net, whose hard lines are filed under the object's outline key.
void EmitWireFrame(BSPObjectList& objects, ShapeBucketList& buckets, StageTimes& times) {
  for (std::int32_t i = 0; i < objects.count; ++i) {
    BSPPolyObj& object = *objects.data[i];
    Stack<Stack<BSPEdge>> pieces;
    {
      StageTimer timer(times.merge);
      object.GroupFragments(pieces);
    }
    StageTimer timer(times.net);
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
  }
}

// The outline shapes taken apart: each batch chained into polylines, then made a line shape.
void BuildOutlineShapes(const ShapeBucketList& buckets, Stack<HFObject*>& shapes, StageTimes& times) {
  for (std::int32_t b = 0; b < buckets.buckets.count; ++b) {
    const ShapeBucket& bucket = buckets.buckets.data[b];
    if (bucket.key.kind != ShapeBucketKey::kOutline) continue;
    for (std::int32_t k = 0; k < bucket.batches.count; ++k) {
      PolylineList polylines;
      {
        StageTimer timer(times.chain);
        ChainLinePolylinesFromVector(bucket.batches.data[k].segments, polylines, 0.0001, nullptr);
      }
      StageTimer timer(times.shapes);
      for (std::int32_t i = 0; i < polylines.count; ++i) SimplifyPolyline(*polylines.data[i], 0);
      DropSmallPolylines(polylines, 2.0, 0);
      HFMultiPolygon* shape = PolylinesToShape(&polylines, 0);
      polylines.DestroyAll();
      if (shape) {
        shape->fillType = FillType::None;
        shape->SetLineColor(bucket.key.lineColour);
        shape->lineWidth = bucket.key.lineWidth;
        shapes.Push(shape);
      }
    }
  }
}

// The driver's frame, step by step, with the time of each group of steps added to times.
std::int64_t RenderByStage(HostDocumentData* document, ExportSettings& settings, StageTimes& times) {
  const EdgeStorageScope edgeStorage;  // as the renderer's frame recycles edge arrays
  BSPRenderer renderer;
  renderer.Init(&settings);
  Stack<HFObject*> shapes;
  {
    ShapeBucketList buckets(settings);
    Stack<BSPPolygon> clipped;
    {
      StageTimer timer(times.build);
      BuildAndClip(renderer, document, clipped);
    }

    const bool wire = settings.renderStyle == kStyleWireFrame;
    BSPTree root;
    if (wire) {
      {
        StageTimer timer(times.clip);
        renderer.view->ClipAll(clipped);
      }
      EmitWireFrame(renderer.objects, buckets, times);
    } else {
      {
        StageTimer timer(times.pass1);
        BuildBeamTree(root, clipped, renderer.view);
      }
      {
        StageTimer timer(times.pass2);
        renderer.view->CollectVisible(root, renderer.objects);
      }
      StageTimer timer(times.emit);
      StageHeapMark mark(times.emitPeak);
      for (std::int32_t i = 0; i < renderer.objects.count; ++i)
        renderer.objects.data[i]->EmitOutlinesAndInner(buckets);
    }

    {
      StageTimer timer(times.project);
      renderer.view->Project(buckets);
    }

    if (wire) {
      BuildOutlineShapes(buckets, shapes, times);
    } else {
      StageTimer timer(times.shapes);
      buckets.BuildShapes(settings.renderStyle, shapes);
    }
  }
  renderer.Cleanup();
  const std::int64_t count = shapes.count;
  for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
  return count;
}

// A stage's processor time per frame, as name_ms.
void Report(benchmark::State& state, const char* name, double seconds) {
  state.counters[std::string(name) + "_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

void Frame(benchmark::State& state, std::int32_t style, int tilt) {
  (void)HostInitServiceTable(&stageheap::MarkedServiceTable());  // refuses only a null table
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
  Report(state, "build", times.build);
  if (style == kStyleWireFrame) {
    Report(state, "clip", times.clip);
    Report(state, "merge", times.merge);
    Report(state, "net", times.net);
    Report(state, "chain", times.chain);
  } else {
    Report(state, "pass1", times.pass1);  // sorting and the first pass
    Report(state, "pass2", times.pass2);
    Report(state, "emit", times.emit);
    state.counters["emit_peak_MB"] = static_cast<double>(times.emitPeak) / 1e6;
  }
  Report(state, "project", times.project);
  Report(state, "shapes", times.shapes);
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
