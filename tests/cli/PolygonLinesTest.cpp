// The lines the hidden-surface styles draw, read back from the movie the real binary writes: every
// line on the screen is drawn once and in the style of the object it belongs to, where one
// object hides another, where a box stands on the floor, where faces pass through each other
// and where the frame cuts a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FrameShapes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScreenGeometry.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 400, kHeight = 300;

using screen::DistanceToSegment;
using screen::FrameStrokes;
using screen::Pt;
using screen::Stroke;

// The edges of the frame's filled shapes, in pixels.
std::vector<std::pair<Pt, Pt>> FillEdges(const std::vector<const swfread::Tag*>& frame) {
  std::vector<std::pair<Pt, Pt>> edges;
  for (const swfread::Tag* tag : frame) {
    if (tag->code != swfread::kDefineShape3 || tag->shape.fills.empty()) continue;
    const auto own = screen::ShapeEdges(tag->shape);
    edges.insert(edges.end(), own.begin(), own.end());
  }
  return edges;
}

Pt Along(const Pt& a, const Pt& b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

// The line styles of the distinct lines that pass within half a pixel of q in the direction of
// a to b (within 20 degrees): lines that merely end there, across it, do not count.
std::vector<swfread::LineStyle> LinesAlong(const std::vector<Stroke>& strokes, const Pt& q, const Pt& a,
                                           const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  std::set<int> runs;
  std::vector<swfread::LineStyle> styles;
  for (const Stroke& s : strokes) {
    const double sx = s.b.x - s.a.x, sy = s.b.y - s.a.y, own = std::hypot(sx, sy);
    if (own == 0 || std::fabs(sx * dy - sy * dx) > std::sin(20 * M_PI / 180) * own * length) continue;
    if (DistanceToSegment(q, s.a, s.b) < 0.5 && runs.insert(s.run).second) styles.push_back(s.style);
  }
  return styles;
}

// Points along a to b, two pixels or more from its ends.
std::vector<Pt> Samples(const Pt& a, const Pt& b) {
  std::vector<Pt> points;
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  for (double t : {0.1, 0.3, 0.5, 0.7, 0.9})
    if (t * length >= 2 && (1 - t) * length >= 2) points.push_back(Along(a, b, t));
  return points;
}

// The editor camera at (0, 1.2, -10) looking along +z, focus equal to aperture, at 400 x 300.
Pt Project(double x, double y, double z) {
  return {200 + 400 * x / (z + 10), 150 - 400 * (y - 1.2) / (z + 10)};
}

struct Box3 {
  double x0, y0, z0, x1, y1, z1;
};

std::string CubeText(const std::string& name, const Box3& b, const std::string& tags) {
  auto num = [](double v) { return std::to_string(v); };
  return R"({"type": "cube", "name": ")" + name + R"(", "size": [)" + num(b.x1 - b.x0) + "," +
         num(b.y1 - b.y0) + "," + num(b.z1 - b.z0) + R"(], "position": [)" + num((b.x0 + b.x1) / 2) + "," +
         num((b.y0 + b.y1) / 2) + "," + num((b.z0 + b.z1) / 2) + R"(], "tags": [)" + tags + "]}";
}

std::string SceneOf(const std::string& objects) {
  return R"({"ravelinScene": 1, "view": {"editor": {"position": [0, 1.2, -10]}}, "materials": [
    {"name": "Grey", "color": {"color": [0.6, 0.6, 0.6]}},
    {"name": "Blue", "color": {"color": [0.2, 0.4, 0.9]}},
    {"name": "Yellow", "color": {"color": [0.9, 0.8, 0.2]}}], "objects": [)" +
         objects + "]}";
}

const swfread::Color kBlack{0, 0, 0, 255};
const swfread::Color kRed{255, 0, 0, 255};

class PolygonLines : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-lines"); }
  void TearDown() override { fs::remove_all(dir); }

  // The first frame of the scene exported in the style, with 1-pixel black lines by default.
  std::vector<const swfread::Tag*> Export(const std::string& sceneText, const std::string& style,
                                          const std::string& options) {
    const fs::path scene = dir / "scene.json";
    std::ofstream(scene) << sceneText;
    const fs::path out = dir / "movie.swf";
    const CommandResult run = RunRavelin(
        dir, "", "scene.json --style " + style + " --first-frame 0 --last-frame 0 --width " + std::to_string(kWidth) +
        " --height " + std::to_string(kHeight) + " --line-width 1 --line-colour 0,0,0 --no-creases " +
        options + " --no-html --output '" + out.string() + "' --overwrite");
    EXPECT_EQ(run.status, 0) << run.output;
    movie = screen::ReadMovie(out.string());
    const auto frames = movie.Frames();
    return frames.empty() ? std::vector<const swfread::Tag*>{} : frames[0];
  }

  fs::path dir;
  swfread::Movie movie;
};

// A floor, a box at the back whose tag asks for 4-pixel red lines, and a smaller box in front in
// the global 1-pixel black lines that hides the lower right of the back box. Both stand on the
// floor.
const Box3 kBack{-0.5, -1, 4, 1.5, 1, 6};
const Box3 kFront{0.3, -1, 1, 1.3, 0, 2};

std::string TwoBoxesScene() {
  const std::string red = R"({"type": "lineStyle", "outlines": true, "creases": false, "lineWidth": 4,
      "mergeCoplanar": false, "lineColor": [1, 0, 0], "lineBrightness": 1, "transparency": 0})";
  return SceneOf(
      R"({"type": "plane", "name": "Floor", "position": [0.5, -1, 4], "size": [8, 8],
          "tags": [{"type": "texture", "material": "Grey"}]},)" +
      CubeText("Back", kBack, R"({"type": "texture", "material": "Blue"},)" + red) + "," +
      CubeText("Front", kFront, R"({"type": "texture", "material": "Yellow"})"));
}

// The outline of a box on the screen: the convex hull of its projected corners.
std::vector<Pt> Silhouette(const Box3& b) {
  std::vector<Pt> p;
  for (int i = 0; i < 8; ++i)
    p.push_back(Project(i & 1 ? b.x1 : b.x0, i & 2 ? b.y1 : b.y0, i & 4 ? b.z1 : b.z0));
  return screen::Hull(p);
}

// Where a box hides another, or stands on the floor, the line there is drawn once, by the box
// whose edge it is, in that box's line style: the front box's whole silhouette in black (the back
// box's red lines stop at it, the floor's lines at both boxes), and the visible stretch of the
// back box's bottom edge, which lies on the floor, in red.
TEST_F(PolygonLines, EachBoundaryIsDrawnOnceInTheStyleOfTheObjectInFront) {
  struct Expected {
    const char* what;
    Pt a, b;
    swfread::Color colour;
    int width;
  };
  std::vector<Expected> lines;
  const std::vector<Pt> front = Silhouette(kFront);
  for (std::size_t i = 0; i < front.size(); ++i)
    lines.push_back({"front box silhouette", front[i], front[(i + 1) % front.size()], kBlack, 20});
  // The back box's bottom front edge is seen from its left corner to about x = 0.35, where the
  // front box covers it.
  const Pt corner = Project(kBack.x0, kBack.y0, kBack.z0);
  const Pt covered = Project(0.2, kBack.y0, kBack.z0);
  lines.push_back({"back box bottom edge on the floor", corner, covered, kRed, 80});
  lines.push_back({"back box left edge", corner, Project(kBack.x0, kBack.y1, kBack.z0), kRed, 80});

  for (const char* style : {"hidden-lines", "lines-by-colour", "filled"}) {
    const std::vector<Stroke> strokes = FrameStrokes(Export(TwoBoxesScene(), style, "--outlines"));
    ASSERT_FALSE(strokes.empty()) << style;
    for (const Expected& e : lines) {
      for (const Pt& q : Samples(e.a, e.b)) {
        const auto through = LinesAlong(strokes, q, e.a, e.b);
        EXPECT_EQ(through.size(), 1u) << style << ", " << e.what << " at (" << q.x << ", " << q.y << ")";
        if (through.size() != 1) continue;
        EXPECT_EQ(through[0].color, e.colour) << style << ", " << e.what << " at (" << q.x << ", " << q.y << ")";
        EXPECT_EQ(through[0].width, e.width) << style << ", " << e.what << " at (" << q.x << ", " << q.y << ")";
      }
    }
  }
}

// The scenes of the filled style's stacking, each as its objects in one order: a box whose tag
// asks for 5-pixel red lines in front of a plain box, both on the floor; and a box through a
// thin disc, whose rim hides the box's lower part.
const Box3 kTagged{-1, -1, 1, 0.5, 0.5, 2.5};
const Box3 kPlain{-0.5, -1, 4, 2, 1.5, 6};
const Box3 kThroughDisc{-0.6, -0.3, -0.6, 0.6, 0.9, 0.6};
constexpr double kDiscRadius = 1.5, kDiscY = 0.3, kDiscHeight = 0.1;

std::vector<std::string> TaggedBoxInFrontObjects() {
  const std::string red = R"({"type": "lineStyle", "outlines": true, "creases": false, "lineWidth": 5,
      "mergeCoplanar": false, "lineColor": [1, 0, 0], "lineBrightness": 1, "transparency": 0})";
  return {R"({"type": "plane", "name": "Floor", "position": [0.5, -1, 4], "size": [8, 8],
              "tags": [{"type": "texture", "material": "Grey"}]})",
          CubeText("Tagged", kTagged, R"({"type": "texture", "material": "Yellow"},)" + red),
          CubeText("Plain", kPlain, R"({"type": "texture", "material": "Blue"})")};
}

std::vector<std::string> BoxThroughDiscObjects() {
  return {CubeText("Box", kThroughDisc, R"({"type": "texture", "material": "Yellow"})"),
          R"({"type": "cylinder", "name": "Disc", "radius": )" + std::to_string(kDiscRadius) +
              R"(, "height": )" + std::to_string(kDiscHeight) + R"(, "segments": [32, 1], "position": [0, )" +
              std::to_string(kDiscY) + R"(, 0], "tags": [{"type": "texture", "material": "Blue"}]})"};
}

std::string Joined(const std::vector<std::string>& objects) {
  std::string text;
  for (const std::string& o : objects) text += (text.empty() ? "" : ",") + o;
  return text;
}

// The floor's outline on the screen.
std::vector<Pt> FloorOutline() {
  return screen::Hull({Project(-3.5, -1, 0), Project(4.5, -1, 0), Project(4.5, -1, 8), Project(-3.5, -1, 8)});
}

// The disc's outline on the screen: its rims' corners.
std::vector<Pt> DiscOutline() {
  std::vector<Pt> rims;
  for (int k = 0; k < 32; ++k)
    for (double y : {kDiscY - kDiscHeight / 2, kDiscY + kDiscHeight / 2})
      rims.push_back(Project(kDiscRadius * std::cos(k * M_PI / 16), y, kDiscRadius * std::sin(k * M_PI / 16)));
  return screen::Hull(rims);
}

// The first of the frame's points in the band a line paints, within a fifth of a pixel of its
// width, that a fill placed above the line covers; an empty text when there is none.
std::string FillOverALine(const std::vector<screen::FrameShape>& shapes) {
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const screen::FrameShape& line = shapes[i];
    for (std::size_t e = 0; e < line.edges.size(); ++e) {
      const auto& [a, b] = line.edges[e];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (line.lineWidths[e] == 0 || length < 1) continue;
      const double reach = line.lineWidths[e] / 40.0 - 0.2;
      const Pt normal{(a.y - b.y) / length, (b.x - a.x) / length};
      for (double t : {0.25, 0.5, 0.75})
        for (double side : {-reach, reach}) {
          const Pt q{a.x + t * (b.x - a.x) + side * normal.x, a.y + t * (b.y - a.y) + side * normal.y};
          for (std::size_t j = i + 1; j < shapes.size(); ++j)
            if (shapes[j].filled && screen::InsideEdges(shapes[j].edges, q))
              return "the fill at depth " + std::to_string(shapes[j].depth) + " covers the line " +
                     std::to_string(line.lineWidths[e]) + " twips wide at depth " + std::to_string(line.depth) +
                     " at (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")";
        }
    }
  }
  return "";
}

// The colour of the one fill over each point of a grid, "" where there is none and "overlap"
// where there are several; points within a pixel and a half of a fill's edge are left out.
std::vector<std::string> FillColours(const std::vector<screen::FrameShape>& shapes) {
  std::vector<std::string> colours;
  for (double py = 0.37; py < kHeight; py += 1.9) {
    for (double px = 0.61; px < kWidth; px += 1.9) {
      const Pt q{px, py};
      std::string colour = "-";
      int over = 0;
      for (const screen::FrameShape& s : shapes) {
        if (!s.filled) continue;
        if (std::any_of(s.edges.begin(), s.edges.end(),
                        [&](const auto& e) { return DistanceToSegment(q, e.first, e.second) < 1.5; }))
          colour = "edge";
        if (colour == "edge") break;
        if (!screen::InsideEdges(s.edges, q)) continue;
        const swfread::Color c = s.fill;
        colour = ++over > 1 ? "overlap" : std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
      }
      colours.push_back(colour);
    }
  }
  return colours;
}

// In the filled style every line is drawn whole and at its width over every fill, whichever
// object comes first in the scene: no fill placed above a line covers any of the band the line
// paints (a box's fill, placed after a nearer box's fill and outline, covered the outer half of
// its 5-pixel outline; the box's fill covered the disc's rim line over it but for a faint pixel).
// The fills still tile the surfaces, alike in both orders.
TEST_F(PolygonLines, FilledDrawsEveryLineWholeOverEveryFillInEitherOrder) {
  const struct {
    const char* what;
    std::vector<std::string> objects;
    std::vector<std::vector<Pt>> surfaces;  // their outlines on the screen, which the fills tile
    bool tagged;                            // the tagged box's silhouette is drawn red and 5 pixels wide
  } scenes[] = {
      {"tagged box in front of a plain box", TaggedBoxInFrontObjects(),
       {FloorOutline(), Silhouette(kTagged), Silhouette(kPlain)}, true},
      {"box through a disc", BoxThroughDiscObjects(), {Silhouette(kThroughDisc), DiscOutline()}, false},
  };
  for (const auto& scene : scenes) {
    std::vector<std::vector<std::string>> colours;
    for (const bool reversed : {false, true}) {
      std::vector<std::string> objects = scene.objects;
      if (reversed) std::reverse(objects.begin(), objects.end());
      const std::string what = std::string(scene.what) + (reversed ? ", objects reversed" : "");
      const auto frame = Export(SceneOf(Joined(objects)), "filled", "--outlines");
      const auto shapes = screen::PlacedShapes(movie, frame);
      ASSERT_FALSE(shapes.empty()) << what;
      EXPECT_EQ(FillOverALine(shapes), "") << what;

      if (scene.tagged) {
        const std::vector<Stroke> strokes = FrameStrokes(frame);
        const std::vector<Pt> outline = Silhouette(kTagged);
        for (std::size_t i = 0; i < outline.size(); ++i) {
          const Pt a = outline[i], b = outline[(i + 1) % outline.size()];
          for (const Pt& q : Samples(a, b)) {
            const auto through = LinesAlong(strokes, q, a, b);
            ASSERT_EQ(through.size(), 1u) << what << " at (" << q.x << ", " << q.y << ")";
            EXPECT_EQ(through[0].color, kRed) << what << " at (" << q.x << ", " << q.y << ")";
            EXPECT_EQ(through[0].width, 100) << what << " at (" << q.x << ", " << q.y << ")";
          }
        }
      }

      colours.push_back(FillColours(shapes));
      std::size_t i = 0, covered = 0;
      for (double py = 0.37; py < kHeight; py += 1.9) {
        for (double px = 0.61; px < kWidth; px += 1.9, ++i) {
          const std::string& c = colours.back()[i];
          if (c == "edge") continue;
          const bool onSurface = std::any_of(scene.surfaces.begin(), scene.surfaces.end(),
                                             [&](const auto& h) { return screen::InsideConvex(h, Pt{px, py}); });
          covered += onSurface;
          EXPECT_NE(c, "overlap") << what << " at (" << px << ", " << py << ")";
          EXPECT_EQ(c != "-", onSurface) << what << " at (" << px << ", " << py << "): " << c;
        }
      }
      EXPECT_GT(covered, 300u) << what;
    }
    EXPECT_EQ(colours[0], colours[1]) << scene.what << ": the fills differ with the order of the objects";
  }
}

// Two quads facing the camera that pass through each other along x = 0, z = 5, for y from -1
// to 1.
std::string CrossingQuadsScene() {
  return SceneOf(
      R"({"type": "polygon", "name": "Upright", "points": [[-2, -1.5, 5], [-2, 1.5, 5], [2, 1.5, 5], [2, -1.5, 5]],
          "polygons": [[0, 1, 2, 3]], "tags": [{"type": "texture", "material": "Blue"}]},
         {"type": "polygon", "name": "Slanted", "points": [[-1.5, -1, 3.5], [-1.5, 1, 3.5], [1.5, 1, 6.5], [1.5, -1, 6.5]],
          "polygons": [[0, 1, 2, 3]], "tags": [{"type": "texture", "material": "Yellow"}]})");
}

// Hidden lines with the outline switch on draw where faces cross, once, where they cross; with it
// off they do not. Lines by colour draw it too.
TEST_F(PolygonLines, WhereFacesCrossALineIsDrawnOnceExactlyThere) {
  const Pt top = Project(0, 1, 5), bottom = Project(0, -1, 5);
  const struct {
    const char* style;
    const char* options;
    bool drawn;
  } rows[] = {
      {"hidden-lines", "--outlines", true},
      {"hidden-lines", "--no-outlines", false},
      {"lines-by-colour", "--outlines", true},
  };
  for (const auto& r : rows) {
    const std::vector<Stroke> strokes = FrameStrokes(Export(CrossingQuadsScene(), r.style, r.options));
    for (const Pt& q : Samples(top, bottom))
      EXPECT_EQ(LinesAlong(strokes, q, top, bottom).size(), r.drawn ? 1u : 0u)
          << r.style << " " << r.options << " at y " << q.y;
    if (!r.drawn) continue;
    // The pieces along the crossing reach its ends and stray from it by less than half a pixel.
    double from = 1e9, to = -1e9;
    for (const Stroke& s : strokes) {
      if (DistanceToSegment(Along(s.a, s.b, 0.5), top, bottom) > 2) continue;
      for (const Pt& p : {s.a, s.b}) {
        EXPECT_LT(DistanceToSegment(p, top, bottom), 0.5) << r.style << " (" << p.x << ", " << p.y << ")";
        from = std::min(from, p.y);
        to = std::max(to, p.y);
      }
    }
    EXPECT_NEAR(from, top.y, 0.5) << r.style;
    EXPECT_NEAR(to, bottom.y, 0.5) << r.style;
  }
}

// Where the frame cuts a surface no line is drawn along the frame's edge, and the fills still
// reach it: a floor that runs out of the frame at the bottom and both sides, and a camera inside
// a room (faces kept and flipped) that sees one wall across the whole frame.
TEST_F(PolygonLines, TheFrameEdgeIsNeverALine) {
  const std::string floor = SceneOf(
      R"({"type": "plane", "name": "Floor", "position": [0, -1, 15], "size": [40, 40],
          "tags": [{"type": "texture", "material": "Grey"}]})");
  const std::string room = SceneOf(CubeText("Room", Box3{-4, -2.8, -14, 4, 5.2, -6}, R"({"type": "texture", "material": "Grey"})"));
  const struct {
    const char* what;
    std::string scene;
    bool top;  // the surface reaches the top edge too
  } scenes[] = {{"floor", floor, false}, {"room", room, true}};
  const Pt corners[] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
  for (const auto& s : scenes) {
    for (const char* style : {"hidden-lines", "lines-by-colour", "filled"}) {
      const auto frame = Export(s.scene, style, "--outlines --faces flipped");
      for (int side = 0; side < 4; ++side) {
        const Pt a = corners[side], b = corners[(side + 1) % 4];
        for (const Stroke& st : FrameStrokes(frame)) {
          const bool along = DistanceToSegment(st.a, a, b) < 0.5 && DistanceToSegment(st.b, a, b) < 0.5 &&
                             std::hypot(st.b.x - st.a.x, st.b.y - st.a.y) > 1;
          EXPECT_FALSE(along) << s.what << ", " << style << ": a line along frame side " << side << " from ("
                              << st.a.x << ", " << st.a.y << ") to (" << st.b.x << ", " << st.b.y << ")";
        }
        if (std::string(style) != "filled" || (side == 0 && !s.top)) continue;
        // How much of the side the fills' edges run along, in pixels; the floor meets the sides
        // below the horizon only, at y = 172 and lower.
        double reach = 0;
        for (const auto& [p, q] : FillEdges(frame))
          if (DistanceToSegment(p, a, b) < 0.1 && DistanceToSegment(q, a, b) < 0.1)
            reach += std::hypot(q.x - p.x, q.y - p.y);
        EXPECT_GT(reach, 120) << s.what << ": fills along frame side " << side;
      }
    }
  }
}

}  // namespace
