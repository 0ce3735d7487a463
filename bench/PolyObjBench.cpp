#include <benchmark/benchmark.h>

#include <string>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "bsp/PointWelding.h"
#include "host/HostServices.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"
#include "platform/hostapp/ServiceTable.h"

namespace {

// A grid of nx x nz quads in front of the camera, 2 x 2 units from (x0 - 1, -0.5, z0), its points
// raised by up to 0.008 in a pattern when `wavy` is set so that most quads are not planar.
std::string GridObject(const std::string& name, int nx, int nz, double x0, double z0, bool wavy) {
  std::string points, polygons;
  points.reserve(static_cast<std::size_t>((nx + 1) * (nz + 1)) * 32);
  for (int k = 0; k <= nz; ++k) {
    for (int i = 0; i <= nx; ++i) {
      const double x = x0 - 1 + 2.0 * i / nx, z = z0 + 2.0 * k / nz;
      const double y = (wavy ? ((i * 7 + k * 3) % 5) * 0.002 : 0.0) - 0.5;
      points += (points.empty() ? "[" : ",[") + std::to_string(x) + "," + std::to_string(y) + "," +
                std::to_string(z) + "]";
    }
  }
  for (int k = 0; k < nz; ++k) {
    for (int i = 0; i < nx; ++i) {
      const int a = k * (nx + 1) + i;
      polygons += (polygons.empty() ? "[" : ",[") + std::to_string(a) + "," +
                  std::to_string(a + nx + 1) + "," + std::to_string(a + nx + 2) + "," +
                  std::to_string(a + 1) + "]";
    }
  }
  return R"({"type": "polygon", "name": ")" + name + R"(", "points": [)" + points +
         R"(], "polygons": [)" + polygons + "]}";
}

HostDocumentData* Load(const std::string& objects) {
  (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
  const std::string text = R"({"ravelinScene": 1, "view": {"camera": "Cam"}, "objects": [
      {"type": "camera", "name": "Cam", "position": [0, 0, -3]}, )" + objects + "]}";
  std::string error;
  return hostapp::ParseScene(text, "bench.json", error);
}

// Construction of the object and its polygon list, for a grid of range(0) x 100 quads.
void BM_PolyObjBuild(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  HostDocumentData* document = Load(GridObject("Grid", nx, 100, 0, 0, true));
  ExportSettings settings;
  settings.faceMode = kFaceModeKeepBack;
  settings.lineStyle.creases = 1;
  settings.lineStyle.creaseAngle = 0.5f;
  BSPView view(640, 480, &settings);
  view.SetCamera(hostapp::FindObject(*document, "Cam"));
  HostNodeData* grid = hostapp::FindObject(*document, "Grid");
  std::int64_t listed = 0;
  for (auto _ : state) {
    Stack<BSPPolygon> out;
    BSPPolyObj* object = new BSPPolyObj(grid, settings);
    object->BuildPolygons(out, &view);
    listed = out.count;
    benchmark::DoNotOptimize(out.data);
    delete object;
  }
  state.counters["listed"] = static_cast<double>(listed);
  state.SetItemsProcessed(state.iterations() * nx * 100);
  hostapp::FreeDocument(document);
}
BENCHMARK(BM_PolyObjBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Welding two objects of range(0) points each (grids of 250 x range(0) / 250 points) whose
// boxes touch in the plane z = 2, where their rows lie 0.001 apart.
void BM_WeldTouchingObjects(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)) / 250;
  HostDocumentData* document = Load(GridObject("A", 249, rows - 1, 0, 0, false) + ", " +
                                    GridObject("B", 249, rows - 1, 0.001, 2, false));
  ExportSettings settings;
  BSPObjectList list;
  for (auto _ : state) {
    state.PauseTiming();
    list.Push(new BSPPolyObj(hostapp::FindObject(*document, "A"), settings));
    list.Push(new BSPPolyObj(hostapp::FindObject(*document, "B"), settings));
    state.ResumeTiming();
    WeldObjects(list, &settings);
    state.PauseTiming();
    for (int i = 0; i < list.count; ++i) delete list.data[i];
    list.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
  hostapp::FreeDocument(document);
}
BENCHMARK(BM_WeldTouchingObjects)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
