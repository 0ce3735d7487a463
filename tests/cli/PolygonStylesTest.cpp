// The four polygon styles end to end: the real binary exports the demo scene, and every frame of
// the movie is read back and checked against what the style promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/FrameShapes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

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
    screen::ForEachStraightEdge(tag->shape, [&](int x0, int y0, int x1, int y1, std::uint32_t line,
                                                int) {
      const Piece p =
          std::tie(x1, y1) < std::tie(x0, y0) ? Piece(x1, y1, x0, y0) : Piece(x0, y0, x1, y1);
      d.all.push_back(p);
      if (line != 0) d.lines.push_back(p);
    });
  }
  return d;
}

class PolygonStyles : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-polygon"); }
  void TearDown() override { fs::remove_all(dir); }

  // Exports the scene text in the style and reads the movie back.
  swfread::Movie Export(const std::string& sceneText, const std::string& style,
                        const std::string& options = "") {
    const fs::path scene = dir / "scene.json";
    std::ofstream(scene) << sceneText;
    const fs::path movie = dir / "movie.swf";
    const CommandResult run = RunRavelin(dir, "", "scene.json --style " + style + " --last-frame 30 " + options +
                                                      " --output '" + movie.string() + "' --overwrite");
    EXPECT_EQ(run.status, 0) << run.output;
    return screen::ReadMovie(movie.string());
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

// Filled areas of a frame tile the objects' silhouettes: no two filled shapes overlap and every
// point inside the projection of a cube lies in exactly one. Coverage comes from the cubes' own
// corners projected through the editor camera (at z = -10 looking along +z, focus = aperture):
// at 400 x 300 a point (x, y, z) lands on pixel (200 + 400 x / (z + 10), 150 - 400 y / (z + 10)).
class FilledScene : public PolygonStyles {};

using screen::DistanceToSegment;
using screen::Hull;
using screen::InsideConvex;
using screen::Pt;

TEST_F(FilledScene, FilledShapesTileTheSilhouettesWithoutOverlap) {
  struct Cube {
    double x, y, z;
  };
  const Cube cubes[] = {{-1.5, 0.5, 0}, {0.5, -0.3, 3}, {2.5, 1, 6}};  // size 2, not turned
  std::string objects;
  for (std::size_t i = 0; i < std::size(cubes); ++i) {
    if (i) objects += ",";
    objects += R"({"type": "cube", "name": "Cube)" + std::to_string(i) + R"(", "size": [2, 2, 2], "position": [)" +
               std::to_string(cubes[i].x) + "," + std::to_string(cubes[i].y) + "," + std::to_string(cubes[i].z) + "]}";
  }
  const std::string scene =
      R"({"ravelinScene": 1, "view": {"editor": {"position": [0, 0, -10]}}, "materials": [], "objects": [)" + objects + "]}";

  auto project = [](double x, double y, double z) { return Pt{200 + 400 * x / (z + 10), 150 - 400 * y / (z + 10)}; };
  std::vector<std::vector<Pt>> silhouettes;
  std::vector<std::pair<Pt, Pt>> cubeEdges;  // every projected cube edge: where pieces may meet
  for (const Cube& c : cubes) {
    std::vector<Pt> corners;
    for (int i = 0; i < 8; ++i)
      corners.push_back(project(c.x + (i & 1 ? 1 : -1), c.y + (i & 2 ? 1 : -1), c.z + (i & 4 ? 1 : -1)));
    for (int i = 0; i < 8; ++i)
      for (int bit : {1, 2, 4})
        if (!(i & bit)) cubeEdges.emplace_back(corners[i], corners[i | bit]);
    silhouettes.push_back(Hull(corners));
  }

  const swfread::Movie movie = Export(scene, "filled", "--width 400 --height 300");
  const auto frames = movie.Frames();
  ASSERT_FALSE(frames.empty());
  ASSERT_EQ(movie.frame.xmax, 400 * 20);
  std::vector<std::vector<std::pair<Pt, Pt>>> filled;  // each filled shape's edges, in pixels
  for (const swfread::Tag* tag : frames[0]) {
    if (tag->code != swfread::kDefineShape3 || tag->shape.fills.empty()) continue;
    filled.push_back(screen::ShapeEdges(tag->shape));
  }
  ASSERT_FALSE(filled.empty());

  // Points closer than a pixel and a half to a projected edge are left out: pieces meet there
  // and their outlines are thinned and rounded to the twip grid.
  int sampled = 0, covered = 0;
  for (double py = 0.37; py < 300; py += 1.9) {
    for (double px = 0.61; px < 400; px += 1.9) {
      const Pt q{px, py};
      if (std::any_of(cubeEdges.begin(), cubeEdges.end(),
                      [&](const auto& e) { return DistanceToSegment(q, e.first, e.second) < 1.5; }))
        continue;
      const bool inSilhouette = std::any_of(silhouettes.begin(), silhouettes.end(),
                                            [&](const auto& h) { return InsideConvex(h, q); });
      const auto in = std::count_if(filled.begin(), filled.end(), [&](const auto& e) { return screen::InsideEdges(e, q); });
      ++sampled;
      if (inSilhouette) ++covered;
      ASSERT_EQ(in, inSilhouette ? 1 : 0) << "at pixel (" << px << ", " << py << ")";
    }
  }
  EXPECT_GT(covered, sampled / 20) << "the cubes cover too little of the frame to show anything";
}

INSTANTIATE_TEST_SUITE_P(Styles, PolygonStyles,
                         ::testing::Values("wire-frame", "hidden-lines", "lines-by-colour", "filled"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
