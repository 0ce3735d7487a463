// The four polygon styles end to end: the real binary exports the demo scene, and every frame of
// the movie is read back and checked against what the style promises.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"

namespace {

namespace fs = std::filesystem;

using Piece = std::tuple<int, int, int, int>;  // twips, ends in a fixed order

struct Drawing {
  std::vector<Piece> lines;  // edges drawn with a line style
  std::vector<Piece> all;    // every edge
};

// The straight edges of every shape defined in the frame, in movie twips.
Drawing FrameDrawing(const std::vector<const swfread::Tag*>& frame) {
  Drawing d;
  for (const swfread::Tag* tag : frame) {
    if (tag->code != swfread::kDefineShape3) continue;
    int x = 0, y = 0;
    std::uint32_t line = 0;
    for (const swfread::ShapeRecord& r : tag->shape.records) {
      if (r.kind == swfread::RecordKind::StyleChange) {
        if (r.hasMoveTo) {
          x = r.moveX;
          y = r.moveY;
        }
        if (r.hasLine) line = r.line;
        continue;
      }
      if (r.kind != swfread::RecordKind::StraightEdge) continue;
      Piece p = std::make_tuple(x, y, x + r.dx, y + r.dy);
      if (std::tie(std::get<2>(p), std::get<3>(p)) < std::tie(std::get<0>(p), std::get<1>(p)))
        p = std::make_tuple(x + r.dx, y + r.dy, x, y);
      d.all.push_back(p);
      if (line != 0) d.lines.push_back(p);
      x += r.dx;
      y += r.dy;
    }
  }
  return d;
}

class PolygonStyles : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("ravelin-polygon-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Exports the scene text in the style and reads the movie back.
  swfread::Movie Export(const std::string& sceneText, const std::string& style) {
    const fs::path scene = dir / "scene.json";
    std::ofstream(scene) << sceneText;
    const fs::path movie = dir / "movie.swf";
    const CommandResult run = RunCommand("'" + std::string(RAVELIN_HOST_EXE) + "' --plugin '" +
                                         RAVELIN_PLUGIN_PATH + "' '" + scene.string() +
                                         "' --style " + style + " --last-frame 30 --output '" +
                                         movie.string() + "' --overwrite");
    EXPECT_EQ(run.status, 0) << run.output;
    swfread::Movie read;
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile(movie.string(), read, error)) << error;
    return read;
  }

  static std::string Demo() {
    std::ifstream in(fs::path(RAVELIN_SOURCE_DIR) / "examples" / "demo.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
};

TEST_P(PolygonStyles, EveryFrameDrawsInsideTheMovieAndFollowsTheCamera) {
  const std::string style = GetParam();
  const swfread::Movie movie = Export(Demo(), style);
  const auto frames = movie.Frames();
  ASSERT_EQ(frames.size(), 16u);  // frames 0 to 30 of the scene at the movie's 15 fps
  std::set<Piece> first, last;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const Drawing d = FrameDrawing(frames[k]);
    ASSERT_FALSE(d.all.empty()) << "frame " << k << " draws nothing";
    for (const Piece& p : d.all) {
      const auto [x0, y0, x1, y1] = p;
      for (int v : {x0, x1}) EXPECT_TRUE(v >= 0 && v <= movie.frame.xmax) << "frame " << k;
      for (int v : {y0, y1}) EXPECT_TRUE(v >= 0 && v <= movie.frame.ymax) << "frame " << k;
    }
    // Lines of one frame are drawn once; where two faces of different colours meet, both draw
    // their border, so only the line styles are held to it. Thinning a chain of nearly
    // collinear pieces within half a pixel may land on an edge drawn by itself (a pole fan of a
    // sphere seen edge-on), so a rare repeat is allowed; the renderer's own lines are checked
    // exactly in the unit tests.
    if (style == "wire-frame" || style == "hidden-lines") {
      const std::set<Piece> distinct(d.lines.begin(), d.lines.end());
      EXPECT_LE(d.lines.size() - distinct.size(), d.lines.size() / 100)
          << "frame " << k << " draws lines twice";
    }
    if (k == 0) first.insert(d.all.begin(), d.all.end());
    if (k + 1 == frames.size()) last.insert(d.all.begin(), d.all.end());
  }
  std::vector<Piece> shared;
  std::set_intersection(first.begin(), first.end(), last.begin(), last.end(),
                        std::back_inserter(shared));
  EXPECT_LT(shared.size(), first.size() / 4) << "the drawing does not follow the camera";
}

// The demo's hidden cylinder under a hidden null draws nothing: the movie is the same without it,
// and shown it changes the movie.
TEST_P(PolygonStyles, HiddenObjectsDrawNothing) {
  const nlohmann::json demo = nlohmann::json::parse(Demo());
  nlohmann::json shown = demo, without = demo;
  bool found = false;
  for (std::size_t i = 0; i < demo["objects"].size(); ++i) {
    if (demo["objects"][i]["name"] != "Backstage") continue;
    ASSERT_EQ(demo["objects"][i]["visible"], "off");
    shown["objects"][i]["visible"] = "on";
    without["objects"][i].erase("children");
    found = true;
  }
  ASSERT_TRUE(found);

  auto frameDrawings = [&](const std::string& scene) {
    std::vector<std::vector<Piece>> drawn;
    const swfread::Movie movie = Export(scene, GetParam());
    for (const auto& frame : movie.Frames()) drawn.push_back(FrameDrawing(frame).all);
    return drawn;
  };
  const auto asIs = frameDrawings(demo.dump());
  EXPECT_EQ(asIs, frameDrawings(without.dump()));
  EXPECT_NE(asIs, frameDrawings(shown.dump()));
}

INSTANTIATE_TEST_SUITE_P(Styles, PolygonStyles,
                         ::testing::Values("wire-frame", "hidden-lines", "lines-by-colour", "filled"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
