/*
 * Times the scene host's loading path on one large generated scene: parsing its text, copying the
 * parsed document, making a polygonized copy, and building adjacency for the grid's mesh. Every
 * benchmark parses the same cached string; each one but the load parses it once outside its timed
 * loop and frees the document after it.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/hostapp/Adjacency.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"

namespace {

// A scene of 100 000 polygons: a polygon object of a 250 x 200 grid of quads, and a torus
// generator of the same size for the polygonized copy.
const std::string& LargeSceneText() {
  // The lambda runs only on the first call, and later calls return the same string.
  static const std::string text = [] {
    const int nx = 250, nz = 200;
    std::string points, polygons;
    points.reserve(static_cast<std::size_t>((nx + 1) * (nz + 1)) * 24);
    for (int k = 0; k <= nz; ++k) {
      for (int i = 0; i <= nx; ++i) {
        // Each vertex sits at x = i, z = k with height (i*k) mod 7, so the grid is not flat; the
        // first point opens with "[" and each later one with ",[".
        points += (points.empty() ? "[" : ",[") + std::to_string(i) + "," + std::to_string((i * k) % 7) + "," +
                  std::to_string(k) + "]";
      }
    }
    for (int k = 0; k < nz; ++k) {
      for (int i = 0; i < nx; ++i) {
        // a is the quad's lower-left vertex, with nx+1 points per row; for i = 0, k = 0 the quad
        // is 0, 1, 252, 251.
        const int a = k * (nx + 1) + i;
        polygons += (polygons.empty() ? "[" : ",[") + std::to_string(a) + "," + std::to_string(a + 1) + "," +
                    std::to_string(a + nx + 2) + "," + std::to_string(a + nx + 1) + "]";
      }
    }
    return R"({"ravelinScene": 1, "view": {"editor": {}}, "objects": [
        {"type": "polygon", "name": "Grid", "points": [)" + points + R"(], "polygons": [)" + polygons + R"(]},
        {"type": "torus", "name": "Ring", "segments": [500, 200]}]})";
  }();
  return text;
}

HostDocumentData* LoadLarge() {
  std::string error;
  return hostapp::ParseScene(LargeSceneText(), "large.json", error);
}

void BM_LoadScene(benchmark::State& state) {
  for (auto _ : state) {
    HostDocumentData* document = LoadLarge();
    benchmark::DoNotOptimize(document);
    hostapp::FreeDocument(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeSceneText().size()));
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_CopyScene(benchmark::State& state) {
  HostDocumentData* document = LoadLarge();
  for (auto _ : state) {
    HostDocumentData* copy = hostapp::NewDocument();
    hostapp::CopyDocument(*document, *copy);
    benchmark::DoNotOptimize(copy);
    hostapp::FreeDocument(copy);
  }
  hostapp::FreeDocument(document);
}
BENCHMARK(BM_CopyScene)->Unit(benchmark::kMillisecond);

void BM_PolygonizedCopy(benchmark::State& state) {
  HostDocumentData* document = LoadLarge();
  for (auto _ : state) {
    HostDocumentData* copy = hostapp::PolygonizedCopy(*document);
    benchmark::DoNotOptimize(copy);
    hostapp::FreeDocument(copy);
  }
  hostapp::FreeDocument(document);
}
BENCHMARK(BM_PolygonizedCopy)->Unit(benchmark::kMillisecond);

void BM_AdjacencyBuild(benchmark::State& state) {
  HostDocumentData* document = LoadLarge();
  // The grid is the first object in the scene text; its mesh is used by reference while the
  // document lives.
  const hostapp::SceneMesh& mesh = document->objects.front()->mesh;
  for (auto _ : state) {
    HostAdjacencyData* adjacency = hostapp::BuildAdjacency(mesh.PointCount(), mesh.polygons.data(), mesh.PolygonCount());
    benchmark::DoNotOptimize(adjacency);
    hostapp::FreeAdjacency(adjacency);
  }
  state.SetItemsProcessed(state.iterations() * mesh.PolygonCount());
  hostapp::FreeDocument(document);
}
BENCHMARK(BM_AdjacencyBuild)->Unit(benchmark::kMillisecond);

}  // namespace
