// The three cartoon styles end to end: the real ravelin binary exports the demo scene with its
// lines, the movie is read back, and every frame's filled regions and lines are checked against
// the raster of the same frame made here in the test process with the same code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/ExportTimeline.h"
#include "export/FrameConverter.h"
#include "host/HostDocument.h"
#include "movie/HFAnimation.h"
#include "movie/HFObject.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"
#include "plugin/ExportSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160, kHeight = 120, kFirst = 0;

struct Point {
  double x, y;
};

// One filled region of the movie: its fill colour and its contours in pixels.
struct Region {
  swfread::Color fill;
  std::vector<std::vector<Point>> contours;

  // Even-odd over all contours: inside the outer contour and outside its holes.
  bool Contains(const Point& p) const {
    bool inside = false;
    for (const auto& c : contours)
      for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
          inside = !inside;
    return inside;
  }
};

// The shape's outlines in pixels, one list of points from each move on.
std::vector<std::vector<Point>> ContoursOf(const swfread::Shape& shape, const swfread::Place& place) {
  std::vector<std::vector<Point>> contours;
  std::int32_t x = 0, y = 0;
  const double tx = place.hasMatrix ? place.matrix.translateX : 0.0;
  const double ty = place.hasMatrix ? place.matrix.translateY : 0.0;
  for (const swfread::ShapeRecord& r : shape.records) {
    if (r.kind == swfread::RecordKind::StyleChange && r.hasMoveTo) {
      x = r.moveX;
      y = r.moveY;
      contours.emplace_back();
    } else if (r.kind == swfread::RecordKind::StraightEdge) {
      x += r.dx;
      y += r.dy;
    } else {
      continue;
    }
    if (contours.empty()) contours.emplace_back();
    contours.back().push_back({(x + tx) / 20.0, (y + ty) / 20.0});
  }
  return contours;
}

Region RegionOf(const swfread::Shape& shape, const swfread::Place& place) {
  Region region;
  EXPECT_EQ(shape.fills.size(), 1u);
  EXPECT_TRUE(shape.lines.empty()) << "a filled region has no outline";
  if (!shape.fills.empty()) region.fill = shape.fills[0].color;
  region.contours = ContoursOf(shape, place);
  return region;
}

// The depth raster of each movie frame, made in this process as the exporter makes it.
class CartoonStylesTest : public HostFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    dir = FreshTestDirectory("ravelin-cartoon");
  }
  void TearDown() override {
    fs::remove_all(dir);
    HostFixture::TearDown();
  }
  void ExportAndCompare(int lastFrame, int movieFps, bool lines);
  fs::path dir;
};

std::int32_t StyleNumber(const std::string& name) {
  if (name == "cartoon-quantized") return kStyleCartoonQuantized;
  if (name == "cartoon-snapped-normals") return kStyleCartoonSnappedNormal;
  return kStyleCartoonTwoTone;
}

// Exports the demo from frame 0 to lastFrame at the movie frame rate and compares every frame with the raster. The
// regions are always checked; the lines only when `lines` is set.
void CartoonStylesTest::ExportAndCompare(int lastFrame, int movieFps, bool lines) {
  const std::string style = GetParam();
  const fs::path scenePath = fs::path(RAVELIN_SOURCE_DIR) / "examples" / "demo.json";
  const fs::path moviePath = dir / (style + ".swf");
  const CommandResult run = RunCommand(
      std::string("'") + RAVELIN_HOST_EXE + "' --plugin '" + RAVELIN_PLUGIN_PATH + "' '" +
      scenePath.string() + "' --style " + style + " --width " + std::to_string(kWidth) +
      " --height " + std::to_string(kHeight) + " --first-frame " + std::to_string(kFirst) +
      " --last-frame " + std::to_string(lastFrame) + " --fps " + std::to_string(movieFps) +
      " --outlines --creases --no-html --overwrite --output '" + moviePath.string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  swfread::Movie movie;
  std::string error;
  ASSERT_TRUE(swfread::ReadSwfFile(moviePath.string(), movie, error)) << error;
  const auto frames = movie.Frames();

  std::map<std::uint16_t, const swfread::Shape*> definitions;
  for (const swfread::Tag* t : movie.TagsWithCode(swfread::kDefineShape3)) definitions[t->shape.id] = &t->shape;

  // The same frames in this process.
  std::string loadError;
  HostDocumentData* document = hostapp::LoadSceneFile(scenePath.string(), loadError);
  ASSERT_NE(document, nullptr) << loadError;
  ExportSettings settings;
  settings.SetDefaults();
  settings.width = kWidth;
  settings.height = kHeight;
  settings.renderStyle = StyleNumber(style);
  settings.lineStyle.outlines = 1;
  settings.lineStyle.creases = 1;
  settings.document = document;
  HFAnimation animation;
  settings.movie = &animation;
  auto* converter = new FrameConverter;
  ASSERT_TRUE(converter->Init(&settings));
  const ExportTimeline timeline(HostDocument::StartTime(document), HostDocument::Fps(document), kFirst,
                                lastFrame, movieFps);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(timeline.FrameCount()));
  ASSERT_EQ(timeline.PreRollCount(), 0);

  for (std::size_t k = 0; k < frames.size(); ++k) {
    HostDocument::SetTime(document, timeline.FrameTime(static_cast<std::int64_t>(k)));
    ASSERT_TRUE(HostDocument::Animate(document, nullptr, 0, 1));
    converter->ConvertFrame(static_cast<std::int32_t>(k));
    const ZBuffer& raster = converter->zbuffer;
    auto colourAt = [&](std::int32_t x, std::int32_t y) {
      std::uint16_t r, g, b;
      EXPECT_TRUE(raster.colour->GetPixel(x, y, r, g, b));
      return swfread::Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                            static_cast<std::uint8_t>(b), 255};
    };

    // The frame's placements come in the order the converter placed its shapes; their depths
    // must follow the shapes' layer keys: regions, then silhouettes, creases and outlines.
    std::vector<const swfread::Place*> placements;
    for (const swfread::Tag* t : frames[k])
      if (t->code == swfread::kPlaceObject2 && definitions.count(t->place.character))
        placements.push_back(&t->place);
    ASSERT_EQ(placements.size(), static_cast<std::size_t>(converter->frameShapes.count))
        << style << " frame " << k;
    std::map<std::uint16_t, Region> regions;  // by depth: later ones lie above
    std::map<std::uint16_t, std::uint16_t> keyAtDepth;
    std::map<std::uint16_t, int> linesPerKey;
    for (std::size_t j = 0; j < placements.size(); ++j) {
      const std::uint16_t key = converter->frameShapes.data[j]->layerKey;
      const swfread::Shape& shape = *definitions[placements[j]->character];
      ASSERT_TRUE(keyAtDepth.emplace(placements[j]->depth, key).second) << "one shape per depth";
      if (key == FrameConverter::kLayerAreas) {
        regions[placements[j]->depth] = RegionOf(shape, *placements[j]);
        continue;
      }
      EXPECT_TRUE(shape.fills.empty()) << "a line has no fill";
      ASSERT_EQ(shape.lines.size(), 1u);
      ++linesPerKey[key];
    }
    std::uint16_t previousKey = 0;
    for (const auto& [depth, key] : keyAtDepth) {
      EXPECT_LE(previousKey, key) << style << " frame " << k << " at depth " << depth;
      previousKey = key;
    }
    ASSERT_FALSE(regions.empty()) << style << " frame " << k;
    if (lines) {
    EXPECT_GT(linesPerKey[FrameConverter::kLayerSilhouettes], 0) << style << " frame " << k;
    EXPECT_GT(linesPerKey[FrameConverter::kLayerCreases], 0) << style << " frame " << k;

    // Silhouettes and object outlines run where the raster changes from one object (or the
    // background) to another, or where an object folds over itself, so around every point of
    // theirs the pixels differ in identity or colour. Creases lie inside an object: over pixels
    // of some object. Lines run on past the movie's edge; only points well inside are sampled.
    auto differentPixelsNear = [&](const Point& p, bool& onObject) {
      const auto cx = static_cast<std::int32_t>(std::lround(p.x));
      const auto cy = static_cast<std::int32_t>(std::lround(p.y));
      const auto fx0 = static_cast<float>(cx - 2), fy0 = static_cast<float>(cy - 2);
      const IdPair id = raster.IdAt(fx0, fy0);
      const swfread::Color colour = colourAt(cx - 2, cy - 2);
      bool differ = false;
      onObject = false;
      for (std::int32_t y = cy - 2; y < cy + 2; ++y)
        for (std::int32_t x = cx - 2; x < cx + 2; ++x) {
          const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
          if (!raster.IdEquals(fx, fy, raster.background)) onObject = true;
          if (!raster.IdEquals(fx, fy, id) || !(colourAt(x, y) == colour)) differ = true;
        }
      return differ;
    };
    auto wellInside = [&](const Point& p) {
      return p.x >= 3 && p.y >= 3 && p.x + 3 <= kWidth && p.y + 3 <= kHeight;
    };
    int linePoints = 0;
    for (std::size_t j = 0; j < placements.size(); ++j) {
      const std::uint16_t key = converter->frameShapes.data[j]->layerKey;
      if (key == FrameConverter::kLayerAreas) continue;
      for (const auto& line : ContoursOf(*definitions[placements[j]->character], *placements[j]))
        for (const Point& p : line) {
          if (!wellInside(p)) continue;
          ++linePoints;
          bool onObject = false;
          const bool border = differentPixelsNear(p, onObject);
          if (key == FrameConverter::kLayerCreases)
            EXPECT_TRUE(onObject) << style << " frame " << k << ": crease at " << p.x << ", " << p.y;
          else
            EXPECT_TRUE(border) << style << " frame " << k << ": line of layer " << key << " at "
                                << p.x << ", " << p.y << " inside one region";
        }
    }
    EXPECT_GT(linePoints, 0) << style << " frame " << k;
    }

    // A pixel amid pixels of its own colour: the interior of a region of the raster. Smoothed
    // contours cut across pixel staircases and thin spikes, so only such pixels are compared.
    auto interior = [&](std::int32_t x, std::int32_t y) {
      if (x < 2 || y < 2 || x + 2 >= kWidth || y + 2 >= kHeight) return false;
      const swfread::Color c = colourAt(x, y);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (!(colourAt(x + dx, y + dy) == c)) return false;
      return true;
    };

    // What the player shows at an interior pixel: the fill of the topmost region over its
    // centre. It must be the raster's colour there.
    int sampled = 0;
    const swfread::Color white{255, 255, 255, 255};
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        if (raster.IdEquals(static_cast<float>(x), static_cast<float>(y), raster.background)) continue;
        const swfread::Color c = colourAt(x, y);
        if (c == white || !interior(x, y)) continue;
        const Point centre{static_cast<double>(x), static_cast<double>(y)};
        const Region* top = nullptr;
        for (const auto& [depth, region] : regions)
          if (region.Contains(centre)) top = &region;
        ASSERT_NE(top, nullptr) << style << " frame " << k << ": no region over " << x << ", " << y;
        ASSERT_EQ(top->fill, c) << style << " frame " << k << " at " << x << ", " << y;
        ++sampled;
      }
    EXPECT_GT(sampled, kWidth * kHeight / 10) << style << " frame " << k;

    // The regions tile the frame: no pixel of an object shows the background between them.
    // Pixel (x, y) has its centre at (x, y); of the pixels on the raster's border the part
    // inside the frame is looked at, and a region on the border reaches the frame's edge, so
    // the last column and row show no blend with the background either.
    auto covered = [&](const Point& p) {
      for (const auto& [depth, region] : regions)
        if (region.Contains(p)) return true;
      return false;
    };
    int uncovered = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        if (raster.IdEquals(static_cast<float>(x), static_cast<float>(y), raster.background)) continue;
        const double cx = std::clamp<double>(x, 0.25, kWidth - 0.25);
        const double cy = std::clamp<double>(y, 0.25, kHeight - 0.25);
        std::vector<Point> points{{cx, cy}};
        if (x == kWidth - 1) points.push_back({kWidth - 0.05, cy});
        if (y == kHeight - 1) points.push_back({cx, kHeight - 0.05});
        if (x == 0) points.push_back({0.05, cy});
        if (y == 0) points.push_back({cx, 0.05});
        for (const Point& p : points)
          if (!covered(p) && ++uncovered <= 5)
            ADD_FAILURE() << style << " frame " << k << ": the object pixel " << x << ", " << y
                          << " shows the background at " << p.x << ", " << p.y;
      }
    EXPECT_EQ(uncovered, 0) << style << " frame " << k;
  }
  delete converter;
  hostapp::FreeDocument(document);
}

TEST_P(CartoonStylesTest, TheDemoSceneBecomesFilledRegionsThatCoverTheRasterUnderItsLines) {
  ExportAndCompare(45, 5, true);
}

// Every movie frame of the demo's range at its own frame rate.
TEST_P(CartoonStylesTest, TheRegionsTileTheFrameInEveryFrameOfTheDemo) { ExportAndCompare(90, 15, false); }

INSTANTIATE_TEST_SUITE_P(Styles, CartoonStylesTest,
                         ::testing::Values("cartoon-quantized", "cartoon-snapped-normals",
                                           "cartoon-two-tone"),
                         [](const auto& info) { return screen::StyleTestName(info.param); });

}  // namespace
