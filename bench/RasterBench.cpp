#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "export/FrameConverter.h"
#include "host/HostDocument.h"
#include "host/HostServices.h"
#include "movie/HFAnimation.h"
#include "platform/hostapp/Console.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"
#include "platform/hostapp/ServiceTable.h"
#include "plugin/ExportSettings.h"
#include "movie/HFObject.h"
#include "raster/MeshRecord.h"
#include "raster/RasterVectorizer.h"

namespace {

std::string DemoText() {
  std::ifstream in(std::string(RAVELIN_SOURCE_DIR) + "/examples/demo.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A torus of ring x pipe quads tilted toward the editor camera, so that its hole and inner
// rim show: silhouettes around both rims and over the pipe where it folds away.
std::string TorusText(std::int64_t ring, std::int64_t pipe) {
  return R"({"ravelinScene": 1, "view": {"editor": {}}, "objects": [
      {"type": "torus", "name": "Ring", "radius": 3, "pipeRadius": 1.2, "rotation": [0, 55, 0],
       "segments": [)" + std::to_string(ring) + ", " + std::to_string(pipe) + "]}]}";
}

// One frame (frame 0, 640 x 480 unless given) of a scene (the demo scene unless given) in a
// cartoon style, stage by stage.
class DemoFrame {
 public:
  explicit DemoFrame(std::int32_t style, const std::string& sceneText = DemoText(), std::int32_t width = 640,
                     std::int32_t height = 480) {
    (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
    std::string error;
    document = hostapp::ParseScene(sceneText, "scene.json", error);
    if (document) hostapp::Animate(*document);
    settings.SetDefaults();
    settings.width = width;
    settings.height = height;
    settings.renderStyle = style;
    settings.document = document;
    settings.movie = movie = new HFAnimation;
    converter = new FrameConverter;
    ok = document && movie && converter && converter->Init(&settings);
  }
  ~DemoFrame() {
    if (converter) converter->EndFrame();
    delete converter;
    delete movie;
    if (document) hostapp::FreeDocument(document);
  }

  // The scene of the frame with back faces marked: what the raster passes start from.
  bool Prepare() {
    converter->EndFrame();
    converter->document = document;
    if (!converter->PrepareScene()) return false;
    for (std::int32_t i = 0; i < converter->meshes.count; ++i)
      if (converter->meshes.data[i]->built) converter->meshes.data[i]->CullBackFaces();
    return true;
  }
  void DepthPass() {
    for (std::int32_t i = 0; i < converter->meshes.count; ++i)
      if (converter->meshes.data[i]->built) converter->meshes.data[i]->DrawDepthIds();
  }
  void ColourPass() {
    for (std::int32_t i = 0; i < converter->meshes.count; ++i) {
      MeshRecord* m = converter->meshes.data[i];
      if (!m->built) continue;
      if (settings.renderStyle == kStyleCartoonQuantized) m->DrawShadedQuantized();
      if (settings.renderStyle == kStyleCartoonSnappedNormal) m->DrawShadedSnappedNormal();
      if (settings.renderStyle == kStyleCartoonTwoTone) m->DrawShadedTwoTone();
    }
  }
  // Stages 1 to 5 without the vectoriser: the raster the line stages read.
  bool Rasterize() {
    if (!ok || !Prepare()) return false;
    converter->zbuffer.Clear();
    DepthPass();
    ColourPass();
    return true;
  }
  std::int64_t Triangles() const {
    std::int64_t n = 0;
    for (std::int32_t i = 0; i < converter->meshes.count; ++i) n += converter->meshes.data[i]->polygonCount;
    return n;
  }

  HostDocumentData* document = nullptr;
  ExportSettings settings;
  HFAnimation* movie = nullptr;
  FrameConverter* converter = nullptr;
  bool ok = false;
};

constexpr std::int64_t kPixels = 640 * 480;

void BM_RasterMeshRecords(benchmark::State& state) {
  DemoFrame frame(kStyleCartoonQuantized);
  if (!frame.ok) return state.SkipWithError("demo scene");
  for (auto _ : state) {
    frame.Prepare();
    benchmark::DoNotOptimize(frame.converter->meshes.count);
  }
  state.counters["triangles"] = static_cast<double>(frame.Triangles());
}
BENCHMARK(BM_RasterMeshRecords)->Unit(benchmark::kMillisecond);

void BM_RasterDepthPass(benchmark::State& state) {
  DemoFrame frame(kStyleCartoonQuantized);
  if (!frame.ok || !frame.Prepare()) return state.SkipWithError("demo scene");
  for (auto _ : state) {
    frame.converter->zbuffer.Clear();
    frame.DepthPass();
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RasterDepthPass)->Unit(benchmark::kMillisecond);

void BM_RasterClear(benchmark::State& state) {
  DemoFrame frame(kStyleCartoonQuantized);
  if (!frame.ok) return state.SkipWithError("demo scene");
  for (auto _ : state) frame.converter->zbuffer.Clear();
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RasterClear)->Unit(benchmark::kMillisecond);

void BM_RasterColourPass(benchmark::State& state) {
  DemoFrame frame(static_cast<std::int32_t>(state.range(0)));
  if (!frame.ok || !frame.Prepare()) return state.SkipWithError("demo scene");
  frame.converter->zbuffer.Clear();
  frame.DepthPass();
  // The colour pass leaves the depths alone, so it can run again on the same raster.
  for (auto _ : state) frame.ColourPass();
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RasterColourPass)
    ->ArgName("style")
    ->Arg(kStyleCartoonQuantized)
    ->Arg(kStyleCartoonSnappedNormal)
    ->Arg(kStyleCartoonTwoTone)
    ->Unit(benchmark::kMillisecond);

void BM_RasterVectoriser(benchmark::State& state) {
  DemoFrame frame(static_cast<std::int32_t>(state.range(0)));
  if (!frame.ok || !frame.Prepare()) return state.SkipWithError("demo scene");
  frame.converter->zbuffer.Clear();
  frame.DepthPass();
  frame.ColourPass();
  std::int64_t shapes = 0;
  for (auto _ : state) {
    ShapeList regions;
    RasterVectorizer::VectorizeFillRegions(*frame.converter, regions, 42, 56);
    shapes = regions.count;
    state.PauseTiming();
    for (std::int32_t i = 0; i < regions.count; ++i) delete regions.data[i];
    regions.Clear();
    state.ResumeTiming();
  }
  state.counters["regions"] = static_cast<double>(shapes);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RasterVectoriser)
    ->ArgName("style")
    ->Arg(kStyleCartoonQuantized)
    ->Arg(kStyleCartoonSnappedNormal)
    ->Arg(kStyleCartoonTwoTone)
    ->Unit(benchmark::kMillisecond);

// Whole frames of the demo scene at the given size, in the style of the benchmark's argument.
void WholeFrames(benchmark::State& state, std::int32_t width, std::int32_t height) {
  DemoFrame frame(static_cast<std::int32_t>(state.range(0)), DemoText(), width, height);
  if (!frame.ok) return state.SkipWithError("demo scene");
  std::int32_t k = 0;
  for (auto _ : state) frame.converter->ConvertFrame(k++);
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_RasterWholeFrame(benchmark::State& state) { WholeFrames(state, 640, 480); }
BENCHMARK(BM_RasterWholeFrame)
    ->ArgName("style")
    ->Arg(kStyleCartoonQuantized)
    ->Arg(kStyleCartoonSnappedNormal)
    ->Arg(kStyleCartoonTwoTone)
    ->Unit(benchmark::kMillisecond);

// The same at 1920 x 1080, where the raster's work per pixel outweighs the work per triangle.
void BM_RasterWholeFrameFullHd(benchmark::State& state) { WholeFrames(state, 1920, 1080); }
BENCHMARK(BM_RasterWholeFrameFullHd)
    ->ArgName("style")
    ->Arg(kStyleCartoonQuantized)
    ->Arg(kStyleCartoonSnappedNormal)
    ->Arg(kStyleCartoonTwoTone)
    ->Unit(benchmark::kMillisecond);

// The three line stages on a finished raster. Each run starts from an empty coverage mask, as a
// frame does; the shapes are freed outside the timing.
enum LineStage { kSilhouettes = 6, kCreases = 7, kOutlines = 8 };

void RunLineStage(benchmark::State& state, DemoFrame& frame, LineStage stage) {
  FrameConverter& c = *frame.converter;
  std::int64_t shapes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.coverage.Empty();
    if (stage == kOutlines)  // outlines are cut by the frame's silhouettes
      for (std::int32_t i = 0; i < c.meshes.count; ++i) {
        ShapeList silhouettes;
        if (c.meshes.data[i]->built) c.meshes.data[i]->CollectSilhouetteEdges(silhouettes);
        for (std::int32_t j = 0; j < silhouettes.count; ++j) delete silhouettes.data[j];
      }
    state.ResumeTiming();
    ShapeList lines;
    if (stage == kOutlines) {
      RasterVectorizer::VectorizeOutlines(c, lines, 84, 100);
    } else {
      for (std::int32_t i = 0; i < c.meshes.count; ++i) {
        MeshRecord* m = c.meshes.data[i];
        if (!m->built) continue;
        if (stage == kSilhouettes) m->CollectSilhouetteEdges(lines);
        else m->CollectCreaseEdges(lines);
      }
    }
    state.PauseTiming();
    shapes = lines.count;
    for (std::int32_t i = 0; i < lines.count; ++i) delete lines.data[i];
    lines.Clear();
    state.ResumeTiming();
  }
  state.counters["shapes"] = static_cast<double>(shapes);
  state.counters["triangles"] = static_cast<double>(frame.Triangles());
}

void BM_RasterLinesDemo(benchmark::State& state) {
  DemoFrame frame(kStyleCartoonQuantized);
  if (!frame.Rasterize()) return state.SkipWithError("demo scene");
  RunLineStage(state, frame, static_cast<LineStage>(state.range(0)));
}
BENCHMARK(BM_RasterLinesDemo)
    ->ArgName("stage")
    ->Arg(kSilhouettes)
    ->Arg(kCreases)
    ->Arg(kOutlines)
    ->Unit(benchmark::kMillisecond);

// A torus of n x n/4 quads: 6 250, 25 000 and 100 000 polygons, to show how the stages grow.
void BM_RasterLinesTorus(benchmark::State& state) {
  const std::int64_t ring = state.range(1);
  DemoFrame frame(kStyleCartoonQuantized, TorusText(ring, ring / 4));
  if (!frame.Rasterize()) return state.SkipWithError("torus scene");
  RunLineStage(state, frame, static_cast<LineStage>(state.range(0)));
}
BENCHMARK(BM_RasterLinesTorus)
    ->ArgNames({"stage", "ring"})
    ->ArgsProduct({{kSilhouettes, kCreases, kOutlines}, {158, 316, 632}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
