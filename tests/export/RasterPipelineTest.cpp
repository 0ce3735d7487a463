#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "export/FrameConverter.h"
#include "export/LightRecord.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostObject.h"
#include "export/ConvThread.h"
#include "movie/HFAnimation.h"
#include "movie/HFObject.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/StatusBar.h"
#include "plugin/ExportSettings.h"
#include "raster/MeshRecord.h"
#include "raster/ZBuffer.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A triangle facing the scene's editor camera at (0, 0, -10), covering the middle of the movie.
std::string Triangle(const std::string& name, const std::string& extra = "") {
  return R"({"type": "polygon", "name": ")" + name +
         R"(", "points": [[-3, -3, 0], [0, 3, 0], [3, -3, 0]], "polygons": [[0, 1, 2]])" + extra + "}";
}

// A tilted box (creases along its visible edges) cut through by a large triangle that leans
// back across its front: where the two meet inside the box's outline, their regions share a
// border that no silhouette covers.
std::string LinedScene() {
  return SceneText(
      R"({"type": "cube", "name": "Box", "size": [3, 3, 3], "rotation": [30, 20, 0]},
         {"type": "polygon", "name": "Plane", "points": [[-6, -4, -2.5], [0, 5, 2.5], [6, -4, -2.5]],
          "polygons": [[0, 1, 2]]})");
}

// The number of shapes placed on each layer of the frame.
std::map<std::uint16_t, std::int32_t> ShapesPerLayer(const FrameConverter& converter) {
  std::map<std::uint16_t, std::int32_t> layers;
  for (std::int32_t i = 0; i < converter.frameShapes.count; ++i)
    ++layers[converter.frameShapes.data[i]->layerKey];
  return layers;
}

// The highest percentage the status bar was given since the log was last reset.
int HighestPercent() {
  int highest = -1;
  for (const std::string& entry : hostapp::StatusLog())
    if (entry.rfind("percent ", 0) == 0) highest = std::max(highest, std::stoi(entry.substr(8)));
  return highest;
}

class RasterPipelineTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    settings.SetDefaults();
    settings.width = 40;
    settings.height = 30;
    settings.renderStyle = kStyleCartoonQuantized;
    settings.movie = movie = new HFAnimation;
    converter = new FrameConverter;
    ASSERT_TRUE(converter->Init(&settings));
  }
  void TearDown() override {
    delete converter;
    delete movie;
    HostFixture::TearDown();
  }

  void Use(const TestScene& scene) {
    settings.document = scene.document();
    converter->document = scene.document();
  }

  // The names of the objects the frame's mesh records were built from.
  std::set<std::string> MeshNames() const {
    std::set<std::string> names;
    for (std::int32_t i = 0; i < converter->meshes.count; ++i)
      names.insert(HostObjectName(converter->meshes.data[i]->object).CText());
    return names;
  }

  ExportSettings settings;
  HFAnimation* movie = nullptr;
  FrameConverter* converter = nullptr;
};

TEST_F(RasterPipelineTest, ASceneWithoutLightsIsLitByOneWhiteLightAtTheCamera) {
  TestScene scene(SceneText(Triangle("Mesh")));
  Use(scene);
  ASSERT_TRUE(converter->PrepareScene());
  ASSERT_EQ(converter->lights.count, 1);
  const LightRecord* light = converter->lights.data[0];
  EXPECT_EQ(light->colour.x, 1.0f);
  EXPECT_EQ(light->colour.y, 1.0f);
  EXPECT_EQ(light->colour.z, 1.0f);
  EXPECT_EQ(light->position.x, 0.0);
  EXPECT_EQ(light->position.y, 0.0);
  EXPECT_EQ(light->position.z, -10.0);
  ASSERT_EQ(converter->meshes.count, 1);
  EXPECT_EQ(converter->meshes.data[0]->built, 1);
  EXPECT_NE(converter->polygonized, nullptr);

  converter->EndFrame();
  EXPECT_EQ(converter->meshes.count, 0);
  EXPECT_EQ(converter->lights.count, 0);
  EXPECT_EQ(converter->polygonized, nullptr);
}

TEST_F(RasterPipelineTest, VisibleLightsAreTakenInSceneOrder) {
  TestScene scene(SceneText(
      Triangle("Mesh") +
      R"(, {"type": "light", "name": "A", "position": [1, 0, 0], "color": [1, 0, 0], "brightness": 0.5},
         {"type": "light", "name": "Off", "visible": "off", "position": [2, 0, 0]},
         {"type": "null", "name": "Group", "children": [
           {"type": "light", "name": "B", "position": [3, 0, 0], "color": [0, 1, 0], "brightness": 1}]})"));
  Use(scene);
  ASSERT_TRUE(converter->PrepareScene());
  ASSERT_EQ(converter->lights.count, 2);
  EXPECT_EQ(converter->lights.data[0]->position.x, 1.0);
  EXPECT_EQ(converter->lights.data[0]->colour.x, 0.5f);
  EXPECT_EQ(converter->lights.data[1]->position.x, 3.0);
  // Every record shades with the frame's light list.
  EXPECT_EQ(converter->meshes.data[0]->lights, &converter->lights);
}

TEST_F(RasterPipelineTest, OnlyVisibleObjectsBecomeMeshRecords) {
  TestScene scene(SceneText(
      Triangle("Shown") + R"(, {"type": "null", "name": "Hidden", "visible": "off", "children": [)" +
      Triangle("FollowsParent") + ", " + Triangle("OwnOn", R"(, "visible": "on", "children": [)" +
                                                     Triangle("UnderOwnOn") + "]") +
      "]}, " + Triangle("Off", R"(, "visible": "off")") +
      R"(, {"type": "cube", "name": "Box", "size": [1, 1, 1]})"));
  Use(scene);
  ASSERT_TRUE(converter->PrepareScene());
  EXPECT_EQ(MeshNames(), (std::set<std::string>{"Shown", "OwnOn", "UnderOwnOn", "Box"}));
  for (std::int32_t i = 0; i < converter->meshes.count; ++i) {
    EXPECT_EQ(converter->meshes.data[i]->built, 1);
    EXPECT_NE(converter->meshes.data[i]->projected, nullptr);
  }
}

TEST_F(RasterPipelineTest, EveryCartoonStyleDrawsTheFrameIntoTheRaster) {
  TestScene scene(SceneText(Triangle("Mesh")));
  settings.document = scene.document();
  settings.lineStyle.outlines = settings.lineStyle.creases = 0;  // the filled regions alone
  for (std::int32_t style : {kStyleCartoonQuantized, kStyleCartoonSnappedNormal, kStyleCartoonTwoTone}) {
    settings.renderStyle = style;
    converter->ConvertFrame(0);
    // The frame's records are gone; the raster keeps the frame until the next one starts.
    EXPECT_EQ(converter->meshes.count, 0);
    EXPECT_EQ(converter->polygonized, nullptr);
    EXPECT_EQ(converter->zbuffer.IdEquals(20, 15, converter->zbuffer.background), 0) << style;
    EXPECT_EQ(converter->zbuffer.IdEquals(1, 1, converter->zbuffer.background), 1) << style;
    std::uint16_t r, g, b;
    ASSERT_TRUE(converter->zbuffer.colour->GetPixel(20, 15, r, g, b));
    EXPECT_LT(r, 255) << style;  // the default grey material, not the white clear colour
    // The filled regions are placed on the areas' layer.
    ASSERT_GT(converter->frameShapes.count, 0) << style;
    for (std::int32_t i = 0; i < converter->frameShapes.count; ++i)
      EXPECT_EQ(converter->frameShapes.data[i]->layerKey, FrameConverter::kLayerAreas);
  }
}

TEST_F(RasterPipelineTest, RunningOutOfMemoryAnywhereInTheFrameLeaksNothing) {
  TestScene scene(SceneText(Triangle("Mesh", R"(, "tags": [{"type": "phong", "angle": 30}])") +
                            R"(, {"type": "light", "name": "L", "position": [0, 0, -5]})"));
  settings.document = scene.document();
  delete converter;
  delete movie;
  converter = nullptr;
  movie = nullptr;
  SweepAllocationFailures([&](AllocationStep& step) {
    auto* frameMovie = new HFAnimation;
    auto* frameConverter = new FrameConverter;
    settings.movie = frameMovie;
    ASSERT_TRUE(frameConverter->Init(&settings));
    step.Arm();
    frameConverter->ConvertFrame(0);
    step.Disarm();
    EXPECT_EQ(frameConverter->meshes.count + frameConverter->lights.count, 0);
    if (!step.Failed()) {
      EXPECT_GT(frameConverter->frameShapes.count, 0);
    }
    delete frameConverter;
    delete frameMovie;
  });
}

// Converts one frame on a host thread whose break test answers yes from its N-th call on.
class CancellingWorker : public ConvThread {
 public:
  CancellingWorker(FrameConverter* converter, std::int64_t cancelAt)
      : converter_(converter), cancelAt_(cancelAt) {}
  ~CancellingWorker() override { Wait(); }
  bool BreakHook() override {
    if (++calls_ < cancelAt_) return false;
    cancelled = true;
    return true;
  }
  void Run() override { converter_->ConvertFrame(0); }
  std::atomic<bool> cancelled{false};

 private:
  FrameConverter* converter_;
  std::int64_t cancelAt_;
  std::int64_t calls_ = 0;
};

// Converts one frame on a host thread whose break test answers as `stopWhen` says.
class StoppingWorker : public ConvThread {
 public:
  StoppingWorker(FrameConverter* converter, std::function<bool()> stopWhen)
      : converter_(converter), stopWhen_(std::move(stopWhen)) {}
  ~StoppingWorker() override { Wait(); }
  bool BreakHook() override { return stopWhen_(); }
  void Run() override { converter_->ConvertFrame(0); }

 private:
  FrameConverter* converter_;
  std::function<bool()> stopWhen_;
};

bool IsWhite(const ZBuffer& raster, std::int32_t x, std::int32_t y) {
  std::uint16_t r = 0, g = 0, b = 0;
  EXPECT_TRUE(raster.colour->GetPixel(x, y, r, g, b));
  return r == 255 && g == 255 && b == 255;
}

// The identities of the raster's object pixels, and of those among them that hold a colour.
struct RasterObjects {
  std::set<std::pair<std::uint32_t, std::uint32_t>> drawn, coloured;
};

RasterObjects ObjectsIn(const ZBuffer& raster) {
  RasterObjects objects;
  for (std::int32_t y = 0; y < raster.height; ++y)
    for (std::int32_t x = 0; x < raster.width; ++x) {
      if (raster.IdEquals(x, y, raster.background)) continue;
      const IdPair id = raster.IdAt(x, y);
      objects.drawn.insert({id.lo, id.hi});
      if (!IsWhite(raster, x, y)) objects.coloured.insert({id.lo, id.hi});
    }
  return objects;
}

TEST_F(RasterPipelineTest, ACancelDuringAPassStopsItBeforeTheNextMesh) {
  // Two meshes side by side in view: the box, then the plane. The cancel comes as soon as the
  // first mesh has left its mark in the pass.
  TestScene scene(LinedScene());
  settings.document = scene.document();
  const ZBuffer& raster = converter->zbuffer;
  struct Case {
    const char* pass;
    std::function<bool()> stopWhen;
    std::size_t drawn, coloured;
  } cases[] = {
      {"depth", [&] { return !ObjectsIn(raster).drawn.empty(); }, 1, 0},
      {"colour", [&] { return !ObjectsIn(raster).coloured.empty(); }, 2, 1},
  };
  for (const Case& c : cases) {
    auto* worker = new StoppingWorker(converter, c.stopWhen);
    settings.worker = worker;
    ASSERT_TRUE(worker->Start(1, 1));
    worker->Wait();
    settings.worker = nullptr;
    delete worker;
    const RasterObjects objects = ObjectsIn(raster);
    EXPECT_EQ(objects.drawn.size(), c.drawn) << c.pass;
    EXPECT_EQ(objects.coloured.size(), c.coloured) << c.pass;
    EXPECT_EQ(converter->frameShapes.count, 0) << c.pass;
  }
  // Uncancelled, both meshes are drawn and coloured.
  converter->ConvertFrame(0);
  const RasterObjects whole = ObjectsIn(raster);
  EXPECT_EQ(whole.drawn.size(), 2u);
  EXPECT_EQ(whole.coloured.size(), 2u);
}

TEST_F(RasterPipelineTest, EachMeshStageShowsItsItemsInItsOwnRangeOfTheBar) {
  // Two meshes: each per-mesh stage shows half its range at the first mesh and its end at the
  // second. The traced stages between them fill 42 to 56 and 84 to 100.
  TestScene scene(LinedScene());
  settings.document = scene.document();
  settings.lineStyle.outlines = settings.lineStyle.creases = 1;
  for (std::int32_t style : {kStyleCartoonQuantized, kStyleCartoonSnappedNormal, kStyleCartoonTwoTone}) {
    settings.renderStyle = style;
    ProgressReset();
    hostapp::StatusLogReset();
    converter->ConvertFrame(0);
    std::vector<int> meshStages;
    for (const std::string& entry : hostapp::StatusLog()) {
      if (entry.rfind("percent ", 0) != 0) continue;
      const int percent = std::stoi(entry.substr(8));
      if (percent <= 42 || (percent > 56 && percent <= 84)) meshStages.push_back(percent);
    }
    // back faces, depth, colour; silhouettes, creases
    EXPECT_EQ(meshStages, (std::vector<int>{7, 14, 21, 28, 35, 42, 63, 70, 77, 84})) << style;
  }
}

TEST_F(RasterPipelineTest, TheLineSwitchesChooseTheLineStages) {
  TestScene scene(LinedScene());
  settings.document = scene.document();
  struct Case {
    std::int32_t outlines, creases;
    std::set<std::uint16_t> layers;
    int highestPercent;
  } cases[] = {
      {0, 0, {FrameConverter::kLayerAreas}, 56},
      {0, 1, {FrameConverter::kLayerAreas, FrameConverter::kLayerCreases}, 84},
      {1, 0, {FrameConverter::kLayerAreas, FrameConverter::kLayerSilhouettes, FrameConverter::kLayerOutlines}, 100},
      {1, 1,
       {FrameConverter::kLayerAreas, FrameConverter::kLayerSilhouettes, FrameConverter::kLayerCreases,
        FrameConverter::kLayerOutlines},
       100},
  };
  for (const Case& c : cases) {
    settings.lineStyle.outlines = c.outlines;
    settings.lineStyle.creases = c.creases;
    ProgressReset();
    hostapp::StatusLogReset();
    converter->ConvertFrame(0);
    std::set<std::uint16_t> layers;
    for (const auto& [key, count] : ShapesPerLayer(*converter)) layers.insert(key);
    EXPECT_EQ(layers, c.layers) << "outlines " << c.outlines << ", creases " << c.creases;
    EXPECT_EQ(HighestPercent(), c.highestPercent) << "outlines " << c.outlines << ", creases " << c.creases;
    // Shapes are placed stage by stage, so their layer keys never fall.
    for (std::int32_t i = 1; i < converter->frameShapes.count; ++i)
      EXPECT_LE(converter->frameShapes.data[i - 1]->layerKey, converter->frameShapes.data[i]->layerKey);
  }
}

TEST_F(RasterPipelineTest, ACancelAnywhereEndsTheFrameKeepingOnlyFinishedStagesAndLeakingNothing) {
  TestScene scene(LinedScene());
  settings.document = scene.document();
  // What every stage places when nothing stops the frame.
  converter->ConvertFrame(0);
  const std::map<std::uint16_t, std::int32_t> complete = ShapesPerLayer(*converter);
  ASSERT_EQ(complete.size(), 4u);
  delete converter;
  delete movie;
  converter = nullptr;
  movie = nullptr;
  const std::int64_t baseline = hostapp::LiveAllocations();
  bool finished = false;
  for (std::int64_t n = 1; n < 1000 && !finished; ++n) {
    auto* frameMovie = new HFAnimation;
    auto* frameConverter = new FrameConverter;
    settings.movie = frameMovie;
    ASSERT_TRUE(frameConverter->Init(&settings));
    auto* worker = new CancellingWorker(frameConverter, n);
    settings.worker = worker;
    ASSERT_TRUE(worker->Start(1, 1));
    worker->Wait();
    settings.worker = nullptr;
    finished = !worker->cancelled;
    // The stages before the cancelled one are placed whole, in order; the cancelled stage and
    // those after it place nothing.
    const std::map<std::uint16_t, std::int32_t> placed = ShapesPerLayer(*frameConverter);
    auto done = complete.begin();
    for (const auto& [key, count] : placed) {
      ASSERT_NE(done, complete.end()) << "cancelled at test " << n;
      EXPECT_EQ(key, done->first) << "cancelled at test " << n;
      EXPECT_EQ(count, done->second) << "layer " << key << ", cancelled at test " << n;
      ++done;
    }
    if (finished) EXPECT_EQ(placed, complete);
    else EXPECT_NE(placed, complete) << "cancelled at test " << n;
    EXPECT_EQ(frameConverter->allShapes.count, frameConverter->frameShapes.count);
    delete worker;
    delete frameConverter;
    delete frameMovie;
    EXPECT_EQ(hostapp::LiveAllocations(), baseline) << "cancelled at test " << n;
  }
  EXPECT_TRUE(finished);
}

}  // namespace
