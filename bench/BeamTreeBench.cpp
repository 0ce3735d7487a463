#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <random>
#include <vector>

#include "bench/BeamTreeScenes.h"
#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "bsp/EdgeStoragePool.h"
#include "host/HostGeneral.h"
#include "host/HostSelection.h"
#include "host/HostServices.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "tests/support/BeamTreeScene.h"

// The beam tree's two passes over one frame of polygons that face the eye, in the three kinds of
// scene of bench/BeamTreeScenes.h (layers, torus, cubes), each object's polygons that face away
// left out.
// The argument is the number of polygons wanted in the tree; the counter "polygons" says how
// many the scene really has. "/pass1" times the sort and the first pass, "/pass2" the second
// pass of every object (which begins by freeing the first pass's tree). 'nodes' counts the
// first pass's tree, 'fragments' the visible pieces.
namespace {

using beamscenes::kCubes;
using beamscenes::kLayers;
using beamscenes::kTorus;
using beamscenes::Scene;

using beamtree::CountNodes;

class Frame {
 public:
  explicit Frame(Scene scene, int wanted) : view_(640, 480, nullptr) {
    (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
    view_.scale = 640.0f;
    for (const beamscenes::SceneObject& polygons : beamscenes::MakeScene(scene, wanted)) {
      BSPPolyObj* object = NewObject();
      for (const beamscenes::Corners& corners : polygons) Add(object, corners);
    }
  }
  ~Frame() {
    for (int i = 0; i < objects_.count; ++i) delete objects_.data[i];
  }

  int Polygons() const {
    int n = 0;
    for (int i = 0; i < objects_.count; ++i) n += objects_.data[i]->polygons.count;
    return n;
  }
  int Fragments() const {
    int n = 0;
    for (int i = 0; i < objects_.count; ++i) n += objects_.data[i]->visible.count;
    return n;
  }

  // The copies the first pass takes, as the renderer hands them over.
  void Copies(Stack<BSPPolygon>& clipped) {
    clipped.Reserve(Polygons());
    for (int i = 0; i < objects_.count; ++i)
      for (int k = 0; k < objects_.data[i]->polygons.count; ++k) {
        BSPPolygon copy(*objects_.data[i]->polygons.data[k]);
        copy.source = objects_.data[i]->polygons.data[k];
        clipped.Push(copy);
      }
  }
  void FirstPass(BSPTree& root) {
    Stack<BSPPolygon> clipped;
    Copies(clipped);
    BuildBeamTree(root, clipped, &view_);
  }
  void SecondPass(BSPTree& root) { view_.CollectVisible(root, objects_); }
  // Back to the state before the first pass.
  void Reset(BSPTree& root) {
    root.Clear();
    for (int i = 0; i < objects_.count; ++i) {
      BSPPolyObj* object = objects_.data[i];
      object->visible.Clear();
      (void)object->overlapped->Clear();
      for (int k = 0; k < object->polygons.count; ++k) object->polygons.data[k]->occluders.Clear();
    }
  }

 private:
  BSPPolyObj* NewObject() {
    BSPPolyObj* object = new BSPPolyObj(nullptr, settings_);
    object->index = objects_.count;
    objects_.Push(object);
    return object;
  }

  // A polygon of the object when it faces the eye, its edges with planes shared with their
  // neighbours.
  void Add(BSPPolyObj* object, const std::vector<Point4>& corners) {
    BSPPolygon p = PolygonThrough(corners);
    if (!view_.IsEyeInFront(p.plane)) return;
    beamtree::SetSharedEdgePlanes(p, view_);
    p.owner = object;
    p.index = object->polygons.count;
    void* block = HostAlloc(sizeof(BSPPolygon));
    if (block) object->polygons.Push(::new (block) BSPPolygon(p));
  }

  // The renderer recycles edge arrays for the whole frame; so does the frame here, first made and
  // last gone, so that the polygons give theirs back to it.
  EdgeStorageScope edgeStorage_;
  BSPView view_;
  ExportSettings settings_;
  BSPObjectList objects_;
};

void FirstPass(benchmark::State& state, Scene scene) {
  Frame frame(scene, static_cast<int>(state.range(0)));
  int nodes = 0;
  for (auto _ : state) {
    BSPTree root;
    frame.FirstPass(root);
    state.PauseTiming();
    nodes = CountNodes(root);
    frame.Reset(root);
    state.ResumeTiming();
  }
  state.counters["polygons"] = frame.Polygons();
  state.counters["nodes"] = nodes;
}

void SecondPass(benchmark::State& state, Scene scene) {
  Frame frame(scene, static_cast<int>(state.range(0)));
  int fragments = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BSPTree root;
    frame.FirstPass(root);
    state.ResumeTiming();
    frame.SecondPass(root);
    state.PauseTiming();
    fragments = frame.Fragments();
    frame.Reset(root);
    state.ResumeTiming();
  }
  state.counters["polygons"] = frame.Polygons();
  state.counters["fragments"] = fragments;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(FirstPass, layers, kLayers)->Apply(Sizes);
BENCHMARK_CAPTURE(SecondPass, layers, kLayers)->Apply(Sizes);
BENCHMARK_CAPTURE(FirstPass, torus, kTorus)->Apply(Sizes);
BENCHMARK_CAPTURE(SecondPass, torus, kTorus)->Apply(Sizes);
BENCHMARK_CAPTURE(FirstPass, cubes, kCubes)->Apply(Sizes);
BENCHMARK_CAPTURE(SecondPass, cubes, kCubes)->Apply(Sizes);

}  // namespace
