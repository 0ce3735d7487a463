/*
 * Checks the outline tracer and the line chainer against hand-worked cases. TraceFillContours
 * turns directed pieces into closed contours, taking the turn to the positive side at a shared
 * corner and otherwise the nearest start. ChainLinePolylines follows pieces through either end
 * into the straightest open polylines. Each case is put into a Stack by Pieces, run, and compared
 * with Same against expected point lists, with Show printing what came out, and each case also
 * requires the input stack to be emptied. The last test cancels both from a worker and checks what
 * each keeps.
 */
#include "bsp/OutlineTracer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/Progress.h"
#include "tests/bsp/CancellingWorker.h"
#include "tests/bsp/TracedPolylines.h"
#include "tests/support/HostFixture.h"

namespace {

// Builds a piece at depth 0, so that cases differ only in x and y.
LineSegment Seg(double ax, double ay, double bx, double by) { return LineSegment{DVector(ax, ay, 0), DVector(bx, by, 0)}; }

// Prints polylines as bracketed (x,y,z) lists for failure messages; std::to_string gives six
// decimals, enough for the 0.01 offsets used below.
std::string Show(const std::vector<Points>& all) {
  std::string s;
  for (const Points& p : all) {
    s += "[";
    for (const DVector& v : p)
      s += "(" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + ")";
    s += "] ";
  }
  return s;
}

// Lifts (x, y) pairs to points at z = 0, matching the pieces Seg builds.
Points P2(std::initializer_list<std::pair<double, double>> xy) {
  Points p;
  for (const auto& [x, y] : xy) p.push_back(DVector(x, y, 0));
  return p;
}

class OutlineTracerTest : public HostFixture {
 protected:
  // Progress is reset after the host is set up, so each test starts from a fresh progress state.
  void SetUp() override {
    HostFixture::SetUp();
    ProgressReset();
  }
};

// Each expected contour ends on its first point, as the tracer closes it.
struct TraceCase {
  const char* name;
  std::vector<LineSegment> pieces;
  std::vector<Points> contours;
};

TEST_F(OutlineTracerTest, TracesDirectedPiecesIntoClosedContours) {
  const TraceCase cases[] = {
      {"a square head to tail closes on its first point",
       {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(1, 1, 0, 1), Seg(0, 1, 0, 0)},
       {P2({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})}},
      {"a reversed side leaves open chains, joined by their nearest ends and closed",
       {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(0, 1, 1, 1), Seg(0, 1, 0, 0)},
       {P2({{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}})}},
      {"a single piece is closed by returning to its start",
       {Seg(0, 0, 3, 0)},
       {P2({{0, 0}, {3, 0}, {0, 0}})}},
      {"at a shared corner the turn to the positive side is taken: two squares",
       {Seg(0, 0, 0, 1), Seg(0, 1, 1, 1), Seg(1, 1, 1, 0), Seg(1, 0, 0, 0), Seg(1, 1, 1, 2), Seg(1, 2, 2, 2),
        Seg(2, 2, 2, 1), Seg(2, 1, 1, 1)},
       {P2({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}), P2({{2, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}})}},
      {"the squares the other way round make one contour through the corner twice",
       {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(1, 1, 0, 1), Seg(0, 1, 0, 0), Seg(1, 1, 2, 1), Seg(2, 1, 2, 2),
        Seg(2, 2, 1, 2), Seg(1, 2, 1, 1)},
       {P2({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}})}},
      {"without a piece starting exactly at the end, the nearest one is taken",
       {Seg(0, 0, 1, 0), Seg(1.2, 0, 1.2, 1), Seg(1, 0.1, 2, 0.1)},
       {P2({{0, 0}, {1, 0}, {2, 0.1}, {0, 0}}), P2({{1.2, 0}, {1.2, 1}, {1.2, 0}})}},
      {"open chains join the nearest end within the tolerance, not the first listed",
       {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(0.2, 1.1, 0.2, 0.1), Seg(5, 5, -0.3, 0)},
       {P2({{0.2, 1.1}, {0, 0}, {1, 0}, {1, 1}, {0.2, 1.1}}), P2({{5, 5}, {-0.3, 0}, {5, 5}})}},
      {"of two ends of one chain equally near, the chain's first end is joined",
       {Seg(0, 0, 3, 3), Seg(5, 5, -0.1, 0), Seg(0.1, 0, 5, 5)},
       {P2({{-0.1, 0}, {5, 5}, {0, 0}, {3, 3}, {-0.1, 0}})}},
      {"pieces farther apart than the tolerance stay apart",
       {Seg(0, 0, 1, 0), Seg(1.5, 0, 2, 0)},
       {P2({{0, 0}, {1, 0}, {0, 0}}), P2({{1.5, 0}, {2, 0}, {1.5, 0}})}},
      {"no pieces, no contours", {}, {}},
  };
  // For example, in the nearest-piece case both candidate starts are near (1, 0): (1, 0.1) is 0.1
  // away and (1.2, 0) is 0.2 away. The nearer is taken, and only its far end (2, 0.1) joins the
  // contour.
  for (const TraceCase& c : cases) {
    Stack<LineSegment> pieces = Pieces(c.pieces);
    PolylineList out;
    // At tolerance 0.5, the gap of exactly 0.5 between 1 and 1.5 in the last-but-one case does not
    // count as within it.
    TraceFillContours(pieces, out, 0.5, nullptr);
    const auto got = Polylines(out);
    EXPECT_TRUE(Same(got, c.contours)) << c.name << ": " << Show(got);
    // Every piece ends up in some contour, so the stack must be empty afterwards.
    EXPECT_EQ(pieces.count, 0) << c.name;
  }
}

// On this scale a smaller angle ranks first: near 0 for the sharpest turn to the positive side,
// then 90 for the positive side, 180 straight on, 270 for the negative side and 360 straight back.
// A zero direction ranks with the negative side.
TEST_F(OutlineTracerTest, ThePseudoAngleRanksTurnsToThePositiveSideFirst) {
  const DVector back(-1, 0, 0);  // the chain arrived along +x
  struct Case {
    DVector ahead;
    double angle;
  } cases[] = {
      {DVector(0, -1, 0), 90.0},   // positive side
      {DVector(0, 1, 0), 270.0},   // negative side
      {DVector(1, 0, 0), 180.0},   // straight on
      {DVector(-1, 0, 0), 360.0},  // straight back
      {DVector(0, 0, 0), 270.0},   // no direction
  };
  for (const Case& c : cases)
    EXPECT_NEAR(OutlinePseudoAngle(back, c.ahead), c.angle, 1e-4) << c.ahead.x << "," << c.ahead.y;
  // A turn almost straight back on the positive side scores below 1, so it beats every other
  // continuation.
  EXPECT_LT(OutlinePseudoAngle(back, DVector(-1, -0.01, 0)), 1.0);  // the sharpest positive turn
}

// The FromVector forms take the stack as const and work on their own copy. The out-and-back pair
// gives one closed fill contour and one line polyline.
TEST_F(OutlineTracerTest, FromVectorLeavesItsInputAlone) {
  const Stack<LineSegment> pieces = Pieces({Seg(0, 0, 1, 0), Seg(1, 0, 0, 0)});
  PolylineList fills, lines;
  TraceFillContoursFromVector(pieces, fills, 0.5, nullptr);
  ChainLinePolylinesFromVector(pieces, lines, 0.05, nullptr);
  EXPECT_EQ(pieces.count, 2);
  EXPECT_EQ(fills.count, 1);
  EXPECT_EQ(lines.count, 1);
}

// The tolerance varies by case, because chaining joins ends only when they are close on every
// axis, depth included.
struct ChainCase {
  const char* name;
  std::vector<LineSegment> pieces;
  double tol;
  std::vector<Points> polylines;
};

LineSegment Seg3(DVector a, DVector b) { return LineSegment{a, b}; }

TEST_F(OutlineTracerTest, ChainsPiecesIntoTheStraightestOpenPolylines) {
  // In the triangle case the expected order shows the polyline grew at its front twice. Going back
  // through (0, 0) is a right-angle turn, which is straighter than the 135-degree turn at (1, 0).
  const ChainCase cases[] = {
      {"the straight continuation is preferred at a branch",
       {Seg3({0, 0, 0}, {1, 0, 0}), Seg3({1, 0, 0}, {2, 0, 0}), Seg3({1, 0, 0}, {1, 1, 0})},
       0.0001,
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
      {"a triangle stays open: both ends of its polyline are there",
       {Seg(0, 0, 1, 0), Seg(1, 0, 0, 1), Seg(0, 1, 0, 0)},
       0.0001,
       {P2({{1, 0}, {0, 1}, {0, 0}, {1, 0}})}},
      // Both branches start in the bucket of the first piece's b; taking that entry out moved the
      // bucket's last entry, the second branch, to the front.
      {"of two equally straight branches the first the index answers wins",
       {Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(1, 0, 1, -1)},
       0.0001,
       {P2({{0, 0}, {1, 0}, {1, -1}}), P2({{1, 0}, {1, 1}})}},
      {"pieces are followed through either end and grow at the front",
       {Seg(1, 0, 2, 0), Seg(1, 0, 0, 0), Seg(3, 0, 2, 0)},
       0.0001,
       {P2({{0, 0}, {1, 0}, {2, 0}, {3, 0}})}},
      // The second piece starts 0.03 behind the end, as the pieces of a dense outline drawn
      // small do; taken, it would leave the first behind as a speck.
      {"a piece from the end itself wins over a straighter one whose end is only near it",
       {Seg(0, 0, 1, 0), Seg(0.97, 0, 2, 0), Seg(1, 0, 1.5, 0.5)},
       0.05,
       {P2({{0, 0}, {1, 0}, {1.5, 0.5}}), P2({{0.97, 0}, {2, 0}})}},
      {"ends that meet on screen but differ by 1 in depth do not join",
       {Seg3({0, 0, 5}, {1, 0, 5}), Seg3({1, 0, 6}, {2, 0, 6})},
       0.05,
       {{{0, 0, 5}, {1, 0, 5}}, {{1, 0, 6}, {2, 0, 6}}}},
      {"ends within the tolerance on every axis join",
       {Seg(0, 0, 1, 0), Seg(1.04, 0.04, 2, 0)},
       0.05,
       {P2({{0, 0}, {1, 0}, {2, 0}})}},
      {"no pieces, no polylines", {}, 0.05, {}},
  };
  for (const ChainCase& c : cases) {
    Stack<LineSegment> pieces = Pieces(c.pieces);
    PolylineList out;
    // Each case runs at its own tolerance, so 0.0001 demands exact meeting in practice while 0.05
    // admits the 0.04 offsets.
    ChainLinePolylines(pieces, out, c.tol, nullptr);
    const auto got = Polylines(out);
    EXPECT_TRUE(Same(got, c.polylines)) << c.name << ": " << Show(got);
    EXPECT_EQ(pieces.count, 0) << c.name;
  }
}

TEST_F(OutlineTracerTest, ACancelStopsBothAndLeavesTheUnusedPieces) {
  const std::vector<LineSegment> loose = {Seg(0, 0, 1, 0), Seg(5, 0, 6, 0), Seg(9, 0, 9, 1)};
  struct Result {
    int polylines = -1, left = -1;
  };
  // Cancelled from the cancel test before the second chain or polyline.
  Result fill, line;
  // The 2 passed to the worker sets where the cancel falls. The results are copied out through
  // fill and line because the work runs on another thread.
  const int fillTests = CancellingWorker::RunOnWorker(
      [&](const ExportSettings* s) {
        Stack<LineSegment> pieces = Pieces(loose);
        PolylineList out;
        TraceFillContours(pieces, out, 0.5, s);
        fill = {out.count, pieces.count};
      },
      2);
  const int lineTests = CancellingWorker::RunOnWorker(
      [&](const ExportSettings* s) {
        Stack<LineSegment> pieces = Pieces(loose);
        PolylineList out;
        ChainLinePolylines(pieces, out, 0.05, s);
        line = {out.count, pieces.count};
        // The order is checked only when exactly two pieces remain, so a wrong count fails on
        // line.left instead of reading past the stack.
        if (pieces.count == 2) {
          EXPECT_EQ(pieces.data[0].a.x, 5.0);  // the unused pieces keep their order
          EXPECT_EQ(pieces.data[1].a.x, 9.0);
        }
      },
      2);
  EXPECT_EQ(fillTests, 2);
  // The tracer drops its unfinished open chain on cancel, while the chainer keeps the polyline it
  // already output.
  EXPECT_EQ(fill.polylines, 0) << "the open chain made before the cancel is discarded";
  EXPECT_EQ(fill.left, 2);
  EXPECT_EQ(lineTests, 2);
  EXPECT_EQ(line.polylines, 1) << "what was output before the cancel stays";
  EXPECT_EQ(line.left, 2);
}

}  // namespace
