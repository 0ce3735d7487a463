#include "bsp/ShapeBucketList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/Progress.h"
#include "movie/HFAnimationFrame.h"
#include "movie/HFMultiPolygon.h"
#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/StatusBar.h"
#include "tests/support/AllocationSweep.h"
#include "tests/bsp/CancellingWorker.h"
#include "tests/movie/MovieFixture.h"

namespace {

// Stand-ins for polygon objects: only their addresses count.
char objectA, objectB;
const BSPPolyObj* const kA = reinterpret_cast<const BSPPolyObj*>(&objectA);
const BSPPolyObj* const kB = reinterpret_cast<const BSPPolyObj*>(&objectB);

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kGrey{128, 128, 128, 255};

ShapeBucketKey Key(std::int32_t kind, RGBA line, std::int32_t width, const BSPPolyObj* source,
                   RGBA fill = RGBA{}) {
  ShapeBucketKey k;
  k.kind = kind;
  k.fillColour = fill;
  k.lineColour = line;
  k.lineWidth = width;
  k.source = source;
  return k;
}

LineSegment Seg(double ax, double ay, double bx, double by) { return LineSegment{DVector(ax, ay, 1), DVector(bx, by, 1)}; }

Stack<LineSegment> List(std::initializer_list<LineSegment> pieces) {
  Stack<LineSegment> s;
  for (const LineSegment& p : pieces) s.Push(p);
  return s;
}

// The closed loop through the corners, one piece per side.
Stack<LineSegment> Loop(std::initializer_list<std::pair<double, double>> corners) {
  const std::vector<std::pair<double, double>> c(corners);
  Stack<LineSegment> s;
  for (size_t k = 0; k < c.size(); ++k) {
    const auto& p = c[k];
    const auto& q = c[(k + 1) % c.size()];
    s.Push(Seg(p.first, p.second, q.first, q.second));
  }
  return s;
}

bool SameColour(const RGBA& p, const RGBA& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }

class ShapeBucketListTest : public MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    ProgressReset();
    hostapp::StatusLogReset();
  }
  void TearDown() override {
    for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
    MovieFixture::TearDown();
  }

  HFMultiPolygon* ShapeAt(std::int32_t i) { return static_cast<HFMultiPolygon*>(shapes.data[i]); }

  // The straight edges of each contour of shape i.
  std::vector<size_t> EdgesPerContour(std::int32_t i) {
    std::vector<size_t> edges;
    const HFMultiPolygon* s = ShapeAt(i);
    for (size_t c = 0; c < s->ContourCount(); ++c) edges.push_back(s->ContourAt(c)->records.Count() - 1);
    return edges;
  }

  static std::vector<std::string> PercentsShown() {
    std::vector<std::string> shown;
    for (const std::string& line : hostapp::StatusLog())
      if (line.rfind("percent", 0) == 0) shown.push_back(line);
    return shown;
  }

  ExportSettings settings;
  Stack<HFObject*> shapes;
};

TEST_F(ShapeBucketListTest, ListsOfOneStyleShareABucketWhateverTheirObject) {
  ShapeBucketList list(settings);
  const Stack<LineSegment> one = List({Seg(0, 0, 1, 0)});
  const Stack<LineSegment> none;
  list.AddSegments(one, Key(2, kRed, 20, kA));
  list.AddSegments(one, Key(2, kRed, 20, kB));                      // same style, other object
  list.AddSegments(one, Key(2, RGBA{255, 0, 0, 254}, 20, kA));      // the colour's alpha differs
  list.AddSegments(one, Key(2, kRed, 40, kA));                      // the width differs
  list.AddSegments(one, Key(16, kRed, 20, kB));                     // the kind differs
  list.AddSegments(one, Key(2, kRed, 20, kB, kBlue));               // the fill colour differs
  list.AddSegments(none, Key(8, kRed, 20, kA));                     // nothing filed
  list.AddSegments(List({Seg(0, 0, 2, 0), Seg(2, 0, 3, 0)}), Key(2, kRed, 20, kA));  // back to the first

  struct Want {
    std::int32_t kind, width;
    std::vector<const BSPPolyObj*> sources;
  } want[] = {
      {2, 20, {kA, kB, kA}}, {2, 20, {kA}}, {2, 40, {kA}}, {16, 20, {kB}}, {2, 20, {kB}},
  };
  ASSERT_EQ(list.buckets.count, 5);
  for (std::int32_t b = 0; b < 5; ++b) {
    const ShapeBucket& bucket = list.buckets.data[b];
    EXPECT_EQ(bucket.key.kind, want[b].kind) << b;
    EXPECT_EQ(bucket.key.lineWidth, want[b].width) << b;
    EXPECT_EQ(bucket.key.source, want[b].sources[0]) << b;
    ASSERT_EQ(bucket.batches.count, static_cast<std::int32_t>(want[b].sources.size())) << b;
    for (std::int32_t k = 0; k < bucket.batches.count; ++k) EXPECT_EQ(bucket.batches.data[k].source, want[b].sources[k]);
  }
  EXPECT_EQ(list.buckets.data[0].batches.data[2].segments.count, 2) << "the batch is a copy of its list";
  EXPECT_TRUE(SameColour(list.buckets.data[1].key.lineColour, RGBA{255, 0, 0, 254}));
  EXPECT_TRUE(SameColour(list.buckets.data[4].key.fillColour, kBlue));
}

TEST(ShapeBucketKey, EveryFieldButTheSourceTellsStylesApart) {
  const ShapeBucketKey base = Key(2, kRed, 20, kA, kBlue);
  struct Case {
    ShapeBucketKey other;
    bool same;
  } cases[] = {
      {Key(2, kRed, 20, kB, kBlue), true},
      {Key(3, kRed, 20, kA, kBlue), false},
      {Key(2, RGBA{255, 0, 0, 0}, 20, kA, kBlue), false},
      {Key(2, RGBA{255, 1, 0, 255}, 20, kA, kBlue), false},
      {Key(2, kRed, 20, kA, RGBA{0, 0, 254, 255}), false},
      {Key(2, kRed, 21, kA, kBlue), false},
  };
  for (const Case& c : cases) EXPECT_EQ(base.SameStyle(c.other), c.same);
}

TEST_F(ShapeBucketListTest, ProjectionDividesByDepthOnlyInFrontOfTheCamera) {
  DMatrix toCamera;
  toCamera.offset = DVector(1, 2, 0);
  toCamera.az = DVector(0, 0, 2);  // depth doubled
  struct Case {
    DVector world;
    std::int32_t width;
    DVector screen;
  } cases[] = {
      {DVector(1, 1, 1.5), 200, DVector(100 + 100.0 * 2 / 3, 100 - (50 + 100), 3)},  // in front: scaled
      {DVector(0, 0, 0), 200, DVector(101, 100 - (50 + 2), 0)},                      // depth 0: unscaled
      {DVector(2, -4, -1), 200, DVector(103, 100 - (50 - 2), -2)},                   // behind: unscaled
      {DVector(0, 0, 0), 201, DVector(101.5, 100 - (50 + 2), 0)},                    // an odd width's centre
  };
  for (const Case& c : cases) {
    ShapeBucketList list(settings);
    list.AddSegments(List({LineSegment{c.world, DVector(0, 0, 0.5)}}), Key(2, kRed, 20, kA));
    list.ProjectToScreen(toCamera, 100.0f, c.width, 100);
    const LineSegment& s = list.buckets.data[0].batches.data[0].segments.data[0];
    EXPECT_NEAR(s.a.x, c.screen.x, 1e-9) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.a.y, c.screen.y, 1e-9) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_EQ(s.a.z, c.screen.z);
    EXPECT_NEAR(s.b.x, c.width / 2.0 + 100.0, 1e-9) << "the second end is projected too";
  }
}

// Hidden lines also draw the inner lines (where faces cross), after the outlines, each batch
// merged and without what is drawn already; the wire frame files none and ignores them.
TEST_F(ShapeBucketListTest, OutlineStylesMakeOneLineShapePerBatchInBucketOrder) {
  for (const std::int32_t style : {10037, 10039}) {
    ShapeBucketList list(settings);
    list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Key(2, kRed, 20, kA));
    // Inner lines: one drawn twice in the batch, one on the square's outline.
    list.AddSegments(List({Seg(20, 0, 20, 10), Seg(20, 10, 20, 0), Seg(2, 0, 8, 0)}), Key(16, kGrey, 20, kA));
    list.AddSegments(List({Seg(30, 0, 30, 1.5)}), Key(2, kBlue, 40, kA));  // under 2 pixels: no shape
    list.AddSegments(List({Seg(40, 0, 45, 0), Seg(45, 0, 45, 5)}), Key(2, kRed, 20, kB));
    list.AddSegments(List({Seg(20, 2, 20, 8)}), Key(16, kGrey, 20, kB));  // drawn by the first
    list.BuildShapes(style, shapes);
    const bool inner = style == 10039;
    ASSERT_EQ(shapes.count, inner ? 3 : 2) << style;
    EXPECT_EQ(EdgesPerContour(0), std::vector<size_t>{4}) << "one chain around the square";
    EXPECT_EQ(EdgesPerContour(1), std::vector<size_t>{2});
    for (std::int32_t i = 0; i < shapes.count; ++i) {
      EXPECT_EQ(ShapeAt(i)->fillType, FillType::None);
      EXPECT_TRUE(SameColour(ShapeAt(i)->lineColour, i < 2 ? kRed : kGrey));
      EXPECT_EQ(ShapeAt(i)->lineWidth, 20);
      EXPECT_FALSE(ShapeAt(i)->defined);
    }
    if (inner) {
      EXPECT_EQ(EdgesPerContour(2), std::vector<size_t>{1}) << "the crossing, once";
    }
    for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
    shapes.Clear();
  }
}

TEST_F(ShapeBucketListTest, OtherStylesAndEmptyFramesMakeNothingAndReportNothing) {
  for (const std::int32_t style : {10037, 10041, 10043, 10044, 0}) {
    ShapeBucketList empty(settings);
    empty.BuildShapes(style, shapes);
    EXPECT_EQ(shapes.count, 0) << style;
    EXPECT_TRUE(hostapp::StatusLog().empty()) << style;
  }
  ShapeBucketList list(settings);
  list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}}), Key(2, kRed, 20, kA));
  list.BuildShapes(10044, shapes);
  EXPECT_EQ(shapes.count, 0);
}

TEST_F(ShapeBucketListTest, LinesByColourDrawABorderSharedByTwoGroupsOnce) {
  ShapeBucketList list(settings);
  list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Key(16, kRed, 20, kA));
  // The neighbour's side on the shared border lies 0.1 pixels off it, within the drawn margin.
  list.AddSegments(List({Seg(10.1, 0, 20, 0), Seg(20, 0, 20, 10), Seg(20, 10, 10.1, 10), Seg(10.1, 10, 10.1, 0)}),
                   Key(16, kBlue, 20, kB));
  // Overlapping pieces of one line are merged first.
  list.AddSegments(List({Seg(0, 30, 10, 30), Seg(5, 30, 15, 30)}), Key(16, kGrey, 20, kA));
  // A crease over a line drawn already adds nothing; creases are not merged.
  list.AddSegments(List({Seg(0, 10, 10, 10), Seg(2, 10, 8, 10)}), Key(8, kGrey, 40, kA));
  list.BuildShapes(10041, shapes);

  ASSERT_EQ(shapes.count, 3);
  EXPECT_EQ(EdgesPerContour(0), std::vector<size_t>{4});
  EXPECT_EQ(EdgesPerContour(1), std::vector<size_t>{3}) << "the shared border is not drawn again";
  EXPECT_TRUE(SameColour(ShapeAt(1)->lineColour, kBlue));
  EXPECT_EQ(EdgesPerContour(2), std::vector<size_t>{1});
  EXPECT_EQ(list.buckets.data[2].batches.data[0].segments.count, 2);
  EXPECT_EQ(list.buckets.data[3].batches.data[0].segments.count, 2);
}

TEST_F(ShapeBucketListTest, FilledAreasLeaveOutTheLinesOfTheirOwnOutline) {
  ShapeBucketList list(settings);
  // Object A: a square of two triangles, whose shared diagonal cancels, with outline.
  list.AddSegments(List({Seg(0, 0, 10, 0), Seg(10, 0, 10, 10), Seg(10, 10, 0, 0), Seg(0, 0, 10, 10),
                         Seg(10, 10, 0, 10), Seg(0, 10, 0, 0)}),
                   Key(3, kRed, 30, kA, kBlue));
  // Its inner lines: one on its outline, one across; a crease on its outline.
  list.AddSegments(List({Seg(0, 0, 10, 0), Seg(0, 5, 10, 5)}), Key(16, kGrey, 20, kA));
  list.AddSegments(List({Seg(0, 10, 0, 0)}), Key(8, kGrey, 20, kA));
  // Object B's line on A's outline is B's own: drawn.
  list.AddSegments(List({Seg(10, 10, 0, 10)}), Key(16, kGrey, 20, kB));
  // Object B without outline: a fill without a line.
  list.AddSegments(Loop({{20, 0}, {30, 0}, {30, 10}}), Key(1, kRed, 30, kB, kGrey));
  // Object B: a fill under 2 pixels across makes no shape.
  list.AddSegments(Loop({{40, 0}, {41, 0}, {41, 1}}), Key(3, kGrey, 30, kB, kRed));
  list.BuildShapes(10043, shapes);

  // The fills first, in bucket order, then the outline of A's fill, then one line shape per line
  // bucket with something left: no line lies below a fill.
  ASSERT_EQ(shapes.count, 4);
  EXPECT_EQ(ShapeAt(0)->fillType, FillType::Solid);
  EXPECT_TRUE(SameColour(ShapeAt(0)->fillColour, kBlue));
  EXPECT_EQ(ShapeAt(0)->lineWidth, 0) << "the outline is a shape of its own";
  EXPECT_EQ(EdgesPerContour(0), std::vector<size_t>{4}) << "the diagonal cancelled";
  EXPECT_EQ(list.buckets.data[1].batches.data[0].segments.count, 1) << "A's line on its outline is gone";
  EXPECT_EQ(list.buckets.data[1].batches.data[1].segments.count, 1) << "B's line stays";
  EXPECT_EQ(list.buckets.data[2].batches.data[0].segments.count, 0) << "A's crease on its outline is gone";
  EXPECT_TRUE(SameColour(ShapeAt(1)->fillColour, kGrey));
  EXPECT_EQ(ShapeAt(1)->lineWidth, 0) << "a fill without outline has no line";
  EXPECT_EQ(ShapeAt(2)->fillType, FillType::None);
  EXPECT_TRUE(SameColour(ShapeAt(2)->lineColour, kRed));
  EXPECT_EQ(ShapeAt(2)->lineWidth, 30);
  EXPECT_EQ(EdgesPerContour(2), std::vector<size_t>{4}) << "A's outline, without the diagonal";
  // A's line across and B's line; the crease bucket has nothing left to draw.
  EXPECT_EQ(ShapeAt(3)->fillType, FillType::None);
  EXPECT_EQ(EdgesPerContour(3), (std::vector<size_t>{1, 1}));
}

// A fill whose border is in part no line (the frame's edge, or the outline of what lies in front)
// is filled up to its whole border, and its outline, a line shape in the outline's style, leaves
// that part out; a border that is all line is drawn along the fill's own contours. The outlines
// follow every fill, in the order of their fills.
TEST_F(ShapeBucketListTest, AFillsOutlineLeavesOutTheBorderThatIsNoLine) {
  ShapeBucketList list(settings);
  // The square's right side and half its top bound the area but are no line.
  list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), List({Seg(10, 0, 10, 10), Seg(5, 0, 10, 0)}),
                   Key(3, kRed, 30, kA, kBlue));
  list.AddSegments(Loop({{20, 0}, {30, 0}, {30, 10}}), Stack<LineSegment>(), Key(3, kRed, 30, kB, kGrey));
  list.BuildShapes(10043, shapes);

  ASSERT_EQ(shapes.count, 4);
  for (std::int32_t fill : {0, 1}) {
    EXPECT_EQ(ShapeAt(fill)->fillType, FillType::Solid) << fill;
    EXPECT_EQ(ShapeAt(fill)->lineWidth, 0) << fill;
  }
  EXPECT_TRUE(SameColour(ShapeAt(0)->fillColour, kBlue));
  EXPECT_TRUE(SameColour(ShapeAt(1)->fillColour, kGrey));
  EXPECT_EQ(EdgesPerContour(0), std::vector<size_t>{4}) << "filled up to the whole square";
  for (std::int32_t outline : {2, 3}) {
    EXPECT_EQ(ShapeAt(outline)->fillType, FillType::None) << outline;
    EXPECT_TRUE(SameColour(ShapeAt(outline)->lineColour, kRed)) << outline;
    EXPECT_EQ(ShapeAt(outline)->lineWidth, 30) << outline;
  }
  EXPECT_EQ(EdgesPerContour(2), std::vector<size_t>{3}) << "half the top, the left and the bottom";
  const HFContour* stroke = ShapeAt(2)->ContourAt(0);
  std::vector<std::pair<std::int32_t, std::int32_t>> points{{stroke->records[0].dx, stroke->records[0].dy}};
  for (std::size_t r = 1; r < stroke->records.Count(); ++r)
    points.emplace_back(points.back().first + stroke->records[r].dx, points.back().second + stroke->records[r].dy);
  if (points.front().first != 100) std::reverse(points.begin(), points.end());
  const std::vector<std::pair<std::int32_t, std::int32_t>> want{{100, 0}, {0, 0}, {0, 200}, {200, 200}};
  EXPECT_EQ(points, want) << "from the top's middle round to the bottom right corner, in twips";
  // The triangle's outline runs exactly where its fill's contour does.
  auto records = [&](std::int32_t i) {
    std::vector<std::pair<std::int32_t, std::int32_t>> all;
    for (std::size_t c = 0; c < ShapeAt(i)->ContourCount(); ++c)
      for (std::size_t r = 0; r < ShapeAt(i)->ContourAt(c)->records.Count(); ++r)
        all.emplace_back(ShapeAt(i)->ContourAt(c)->records[r].dx, ShapeAt(i)->ContourAt(c)->records[r].dy);
    return all;
  };
  EXPECT_EQ(records(3), records(1));
  EXPECT_EQ(EdgesPerContour(3), std::vector<size_t>{3});
}

// Twice the signed area of the closed contours of a definition, in square twips.
double TwiceArea(const swfread::Shape& shape) {
  double twice = 0;
  std::int64_t x = 0, y = 0;
  for (const swfread::ShapeRecord& r : shape.records) {
    if (r.kind == swfread::RecordKind::StyleChange && r.hasMoveTo) {
      x = r.moveX;
      y = r.moveY;
    } else if (r.kind == swfread::RecordKind::StraightEdge) {
      const std::int64_t nx = x + r.dx, ny = y + r.dy;
      twice += static_cast<double>(x * ny - nx * y);
      x = nx;
      y = ny;
    }
  }
  return twice;
}

TEST_F(ShapeBucketListTest, ATracedSquareFillsTheSquaresArea) {
  ShapeBucketList list(settings);
  // A 10 by 10 pixel square cut into four triangles around its centre, given out of order.
  list.AddSegments(List({Seg(10, 0, 10, 10), Seg(10, 10, 5, 5), Seg(5, 5, 10, 0), Seg(0, 0, 10, 0),
                         Seg(10, 0, 5, 5), Seg(5, 5, 0, 0), Seg(0, 10, 0, 0), Seg(0, 0, 5, 5), Seg(5, 5, 0, 10),
                         Seg(10, 10, 0, 10), Seg(0, 10, 5, 5), Seg(5, 5, 10, 10)}),
                   Key(1, kRed, 20, kA, kBlue));
  list.BuildShapes(10043, shapes);
  ASSERT_EQ(shapes.count, 1);
  HFAnimation movie;
  movie.Frame(0)->AddObject(shapes.data[0]);
  const swfread::Movie read = WriteAndRead(movie);
  const auto defs = read.TagsWithCode(swfread::kDefineShape3);
  ASSERT_EQ(defs.size(), 1u);
  const swfread::Shape& s = defs[0]->shape;
  EXPECT_EQ(s.fills.size(), 1u);
  EXPECT_EQ(s.fills[0].color, (swfread::Color{0, 0, 255, 255}));
  EXPECT_TRUE(s.lines.empty());
  EXPECT_DOUBLE_EQ(std::fabs(TwiceArea(s)) / 2, 200.0 * 200.0);
}

TEST_F(ShapeBucketListTest, ProgressRunsThroughEachStylesRanges) {
  struct Case {
    std::int32_t style;
    std::vector<std::string> percents;
  } cases[] = {
      {10039, {"percent 83", "percent 91", "percent 100"}},  // two outline batches and one inner
      {10041, {"percent 87", "percent 93", "percent 100"}},
      {10043, {"percent 83", "percent 87", "percent 95", "percent 96", "percent 97", "percent 98", "percent 100"}},
  };
  for (const Case& c : cases) {
    ProgressReset();
    hostapp::StatusLogReset();
    ShapeBucketList list(settings);
    list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}}), Key(3, kRed, 20, kA));
    list.AddSegments(List({Seg(0, 0, 9, 0)}), Key(2, kRed, 20, kA));
    list.AddSegments(List({Seg(0, 0, 9, 0)}), Key(2, kRed, 20, kB));
    list.AddSegments(List({Seg(0, 3, 9, 3)}), Key(16, kRed, 20, kA));
    list.AddSegments(List({Seg(0, 6, 9, 6)}), Key(8, kRed, 20, kA));
    list.BuildShapes(c.style, shapes);
    EXPECT_EQ(PercentsShown(), c.percents) << c.style;
  }
}

TEST_F(ShapeBucketListTest, TheCancelTestComesBeforeEveryBatch) {
  // Three outline batches of one piece each: the builder asks before each batch and the
  // chainer once more before the batch's one polyline.
  struct Case {
    int cancelFrom, shapes, tests;
  } cases[] = {{0, 3, 6}, {1, 0, 1}, {3, 1, 3}, {5, 2, 5}};
  for (const Case& c : cases) {
    int made = -1;
    const int tests = CancellingWorker::RunOnWorker(
        [&](const ExportSettings* running) {
          ShapeBucketList list(*running);
          for (const BSPPolyObj* source : {kA, kB, kA})
            list.AddSegments(List({Seg(0, 0, 9, 0)}), Key(2, kRed, 20, source));
          Stack<HFObject*> made_;
          list.BuildShapes(10039, made_);
          made = made_.count;
          for (std::int32_t i = 0; i < made_.count; ++i) delete made_.data[i];
        },
        c.cancelFrom);
    EXPECT_EQ(made, c.shapes) << "cancel from test " << c.cancelFrom;
    EXPECT_EQ(tests, c.tests) << "cancel from test " << c.cancelFrom;
  }
}

// Every allocation of the building, from filing to the last shape, fails in turn: the building
// ends without a crash, frees everything it made, and what shapes it does hand over are whole.
TEST_F(ShapeBucketListTest, AFailedAllocationAnywhereLeavesNothingBehind) {
  for (const std::int32_t style : {10039, 10041, 10043}) {
    SCOPED_TRACE(::testing::Message() << "style " << style);
    const std::int64_t failures = SweepAllocationFailures([&](AllocationStep& step) {
      ShapeBucketList list(settings);
      step.Arm();
      list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Key(3, kRed, 20, kA, kBlue));
      list.AddSegments(Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Key(2, kRed, 20, kA));
      list.AddSegments(List({Seg(0, 0, 10, 0), Seg(0, 5, 10, 5), Seg(5, 5, 15, 5)}), Key(16, kGrey, 20, kA));
      list.AddSegments(List({Seg(0, 10, 10, 10), Seg(20, 0, 20, 9)}), Key(8, kGrey, 20, kB));
      list.ProjectToScreen(DMatrix(), 1.0f, 100, 100);
      list.BuildShapes(style, shapes);
      step.Disarm();
      for (std::int32_t i = 0; i < shapes.count; ++i) {
        EXPECT_GT(ShapeAt(i)->ContourCount(), 0u);
        delete shapes.data[i];
      }
      shapes.Clear();
    });
    EXPECT_GT(failures, 10);
  }
}

}  // namespace
