#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <random>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPTree.h"
#include "bsp/BSPView.h"
#include "host/HostGeneral.h"
#include "host/HostSelection.h"
#include "host/HostServices.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "tests/support/BeamTreeScene.h"

// The beam tree's two passes over one frame of polygons that face the eye (at the origin,
// looking along +z, 640 x 480 pixels), in three kinds of scene:
// - layers: random triangles at 50 depths, sized so that about 8 cover an average pixel;
// - torus: a torus of revolution seen from the side (its axis tilted 20 degrees toward the
//   eye), only its front faces, so that the near half hides most of the far half;
// - cubes: a grid of 20 x 20 cubes on the ground in perspective, their visible faces cut into
//   k x k quads.
// The argument is the number of polygons wanted in the tree; the counter "polygons" says how
// many the scene really has. "/pass1" times the sort and the first pass, "/pass2" the second
// pass of every object (which begins by freeing the first pass's tree). 'nodes' counts the
// first pass's tree, 'fragments' the visible pieces.
namespace {

enum Scene { kLayers = 0, kTorus = 1, kCubes = 2 };

using beamtree::CountNodes;
using beamtree::P;

class Frame {
 public:
  explicit Frame(Scene scene, int wanted) : view_(640, 480, nullptr) {
    (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
    view_.scale = 640.0f;
    switch (scene) {
      case kLayers: Layers(wanted); break;
      case kTorus: Torus(wanted); break;
      case kCubes: Cubes(wanted); break;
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

  void Layers(int n) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> u(-1, 1);
    BSPPolyObj* object = NewObject();
    // Eight layers deep on average: n triangles of projected area 8 x screen / n.
    const double screen = 1.0 * 0.75, radius = std::sqrt(8 * screen / n / 1.3);
    for (int k = 0; k < n; ++k) {
      const double z = 10 + (k % 50) * 1.8 + 0.01 * u(random);
      const double cx = 0.5 * u(random), cy = 0.375 * u(random), t = M_PI * u(random);
      std::vector<Point4> corners;
      for (int j = 0; j < 3; ++j) {
        const double a = t - 2.0944 * j;  // clockwise on screen: faces the eye
        corners.push_back(P((cx + radius * std::cos(a)) * z, (cy + radius * std::sin(a)) * z, z));
      }
      Add(object, corners);
    }
  }

  void Torus(int wanted) {
    BSPPolyObj* object = NewObject();
    const int faces = 2 * wanted;  // about half face the eye
    const int nv = std::max(3, static_cast<int>(std::sqrt(faces / 3.0)));
    const int nu = std::max(3, faces / nv);
    const double R = 3, r = 1, tilt = 20 * M_PI / 180, cz = 12;
    auto point = [&](int i, int j) {
      const double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv;
      const double x = (R + r * std::cos(v)) * std::cos(u), z = (R + r * std::cos(v)) * std::sin(u);
      const double y = r * std::sin(v);
      // Tilt about x so that the eye looks a little down into the hole.
      return P(x, y * std::cos(tilt) - z * std::sin(tilt), cz + y * std::sin(tilt) + z * std::cos(tilt));
    };
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j)
        Add(object, {point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j)});  // outward
  }

  void Cubes(int wanted) {
    // Three faces of each of the 400 cubes are seen, each cut into k x k quads.
    const int k = std::max(1, static_cast<int>(std::lround(std::sqrt(wanted / 1200.0))));
    for (int gx = 0; gx < 20; ++gx)
      for (int gz = 0; gz < 20; ++gz) {
        BSPPolyObj* object = NewObject();
        const double x0 = -7 + gx * 0.7, z0 = 15 + gz * 1.0, y0 = -4, s = 0.4;
        // Each face by its corner and two edge vectors, turned so that the outside is in front.
        struct Face {
          Point4 o;
          DVector a, b;
        };
        const Face faces[6] = {
            {P(x0, y0, z0), {0, s, 0}, {s, 0, 0}},          // near (-z)
            {P(x0 + s, y0, z0 + s), {0, s, 0}, {-s, 0, 0}},  // far (+z)
            {P(x0, y0 + s, z0), {0, 0, s}, {s, 0, 0}},       // top (+y)
            {P(x0, y0, z0), {s, 0, 0}, {0, 0, s}},           // bottom (-y)
            {P(x0, y0, z0 + s), {0, s, 0}, {0, 0, -s}},      // left (-x)
            {P(x0 + s, y0, z0), {0, s, 0}, {0, 0, s}},       // right (+x)
        };
        for (const Face& f : faces)
          for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
              auto at = [&](double ta, double tb) {
                return P(f.o.x + ta * f.a.x + tb * f.b.x, f.o.y + ta * f.a.y + tb * f.b.y,
                         f.o.z + ta * f.a.z + tb * f.b.z);
              };
              const double a0 = double(i) / k, a1 = double(i + 1) / k;
              const double b0 = double(j) / k, b1 = double(j + 1) / k;
              Add(object, {at(a0, b0), at(a1, b0), at(a1, b1), at(a0, b1)});
            }
      }
  }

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
