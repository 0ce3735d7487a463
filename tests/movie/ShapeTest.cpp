/*
 * Tests how polygons and multi-polygons become shape definitions in a written movie. Every case is
 * written through the fixture and read back with the strict reader. The cases cover style lists
 * and index widths, edge forms and bounds across contours, and the reuse of one definition until a
 * colour change. They also cover long edges split into pieces, coordinates clamped to the format,
 * removals that cannot be matched to a placement, and whole tags under failed allocations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "movie/HFAnimationFrame.h"
#include "movie/HFMultiPolygon.h"
#include "movie/HFPolygon.h"
#include "platform/hostapp/Memory.h"
#include "platform/swfkit/FTagList.h"
#include "tests/movie/MovieFixture.h"
#include "tests/support/AllocationSweep.h"

namespace {

using swfread::RecordKind;

class ShapeTest : public MovieFixture {
 protected:
  // The records of the shape's definition in a movie that places it in its one frame.
  std::vector<swfread::ShapeRecord> RecordsWhenPlaced(HFObject& shape) {
    // The movie does not take the shape. Callers pass shapes they delete themselves or that live
    // on the stack.
    HFAnimation movie;
    movie.Frame(0)->AddObject(&shape);
    const auto read = WriteAndRead(movie);
    const auto defs = read.TagsWithCode(swfread::kDefineShape3);
    // Anything other than one definition fails the test and returns no records, so later size
    // checks fail too.
    if (defs.size() != 1) {
      ADD_FAILURE() << defs.size() << " definitions";
      return {};
    }
    return defs[0]->shape.records;
  }
};

// Closed by repeating its start: one move and four edges, 200 twips a side.
const IntPoint kSquare[] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};

HFPolygon* Square() { return new HFPolygon(kSquare, 5); }

// One style gives an index width of 1 bit and no style gives 0. The start record still sets fill1
// and line, using index 0 when there is no style. Six records result: the start, four edges and
// the end.
TEST_F(ShapeTest, StylesFollowFillTypeAndLineWidthAndTheIndexWidthsFollowTheStyles) {
  struct Case {
    FillType fillType;
    std::int32_t lineWidth;
    std::size_t fills, lines;
    int fillBits, lineBits;
  } cases[] = {
      {FillType::None, 20, 0, 1, 0, 1},  // a line shape: the fill index takes no bits
      {FillType::Solid, 0, 1, 0, 1, 0},  // a filled area without outline
      {FillType::Solid, 40, 1, 1, 1, 1},
      {FillType::None, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HFAnimation movie;
    HFPolygon* shape = Square();
    shape->fillType = c.fillType;
    shape->lineWidth = c.lineWidth;
    shape->SetFillColor(RGBA{10, 20, 30, 255});
    movie.Frame(0)->AddObject(shape);
    const swfread::Movie read = WriteAndRead(movie);
    const auto defs = read.TagsWithCode(swfread::kDefineShape3);
    ASSERT_EQ(defs.size(), 1u);
    const swfread::Shape& s = defs[0]->shape;
    EXPECT_EQ(s.fills.size(), c.fills);
    EXPECT_EQ(s.lines.size(), c.lines);
    EXPECT_EQ(s.fillBits, c.fillBits);
    EXPECT_EQ(s.lineBits, c.lineBits);
    if (c.fills) {
      EXPECT_EQ(s.fills[0].color, (swfread::Color{10, 20, 30, 255}));
    }
    if (c.lines) {
      EXPECT_EQ(s.lines[0].width, c.lineWidth);
      // The line colour is opaque black whatever the fill colour.
      EXPECT_EQ(s.lines[0].color, (swfread::Color{0, 0, 0, 255}));
    }
    ASSERT_EQ(s.records.size(), 6u);
    const auto& start = s.records[0];
    EXPECT_EQ(start.kind, RecordKind::StyleChange);
    EXPECT_TRUE(start.hasMoveTo && start.hasFill1 && start.hasLine && !start.hasFill0);
    EXPECT_EQ(start.fill1, c.fillBits ? 1u : 0u);
    EXPECT_EQ(start.line, c.lineBits ? 1u : 0u);
    EXPECT_EQ(s.records[5].kind, RecordKind::End);
    EXPECT_EQ(s.bounds.xmax, 200);
    EXPECT_EQ(s.bounds.ymax, 200);
    delete shape;
  }
}

// Codes 32, 26 and 5 are DefineShape3, PlaceObject2 and RemoveObject. Frame 1 places character 1
// again without a new definition. The colour change makes a new definition with id 2, ahead of its
// placement.
TEST_F(ShapeTest, ShapeIsDefinedOnceAndDefinedAnewAfterAColourChange) {
  HFAnimation movie;
  HFPolygon* shape = Square();
  movie.Frame(0)->AddObject(shape);
  movie.Frame(1)->RemoveObject(shape);
  movie.Frame(1)->AddObject(shape);
  movie.Frame(2)->RemoveObject(shape);
  shape->SetFillColor(RGBA{1, 2, 3, 255});
  movie.Frame(2)->AddObject(shape);
  const swfread::Movie read = WriteAndRead(movie);
  const auto frames = read.Frames();
  ASSERT_EQ(frames.size(), 3u);
  std::vector<std::vector<int>> codes;
  for (const auto& f : frames) {
    codes.emplace_back();
    for (const auto* t : f) codes.back().push_back(t->code);
  }
  EXPECT_EQ(codes, (std::vector<std::vector<int>>{{32, 26}, {5, 26}, {5, 32, 26}}));
  EXPECT_EQ(frames[0][1]->place.character, 1);
  EXPECT_EQ(frames[1][1]->place.character, 1);
  EXPECT_EQ(frames[2][1]->shape.id, 2);
  EXPECT_EQ(frames[2][2]->place.character, 2);
  EXPECT_EQ(shape->characterId, 2);
  delete shape;
}

// A zero dy gives a horizontal edge, a zero dx a vertical one, and anything else a general edge.
// From (30,-5), the last point (0,0) gives (-30, 5).
TEST_F(ShapeTest, EdgesOfTheContourTakeTheirFormFromTheDeltas) {
  const IntPoint points[] = {{10, 10}, {30, 10}, {30, -5}, {0, 0}};
  HFPolygon shape(points, 4);
  EXPECT_EQ(shape.bounds.xmin, 0);
  EXPECT_EQ(shape.bounds.xmax, 30);
  EXPECT_EQ(shape.bounds.ymin, -5);
  EXPECT_EQ(shape.bounds.ymax, 10);
  const auto r = RecordsWhenPlaced(shape);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].moveX, 10);
  EXPECT_EQ(r[0].moveY, 10);
  EXPECT_EQ(r[1].form, swfread::EdgeForm::Horizontal);
  EXPECT_EQ(r[1].dx, 20);
  EXPECT_EQ(r[2].form, swfread::EdgeForm::Vertical);
  EXPECT_EQ(r[2].dy, -15);
  EXPECT_EQ(r[3].form, swfread::EdgeForm::General);
  EXPECT_EQ(r[3].dx, -30);
  EXPECT_EQ(r[3].dy, 5);
}

// Bounds follow every contour as contours are added one by one, and shrink again when the
// current contour is filled anew with points lying inside the others.
TEST_F(ShapeTest, MultiPolygonBoundsCoverEveryContourAsTheyAreAdded) {
  // SetContour replaces the current contour, and the bounds are recomputed over all contours.
  // Refilling with inner drops the run to 900 and returns the bounds to 0..400.
  HFMultiPolygon shape;
  const IntPoint outer[] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
  const IntPoint wide[] = {{-100, 50}, {900, 60}};
  const IntPoint inner[] = {{100, 100}, {200, 100}, {200, 200}};
  shape.SetContour(outer, 4);
  ASSERT_TRUE(shape.NewContour());
  shape.SetContour(wide, 2);
  EXPECT_EQ(shape.bounds.xmin, -100);
  EXPECT_EQ(shape.bounds.xmax, 900);
  EXPECT_EQ(shape.bounds.ymax, 300);
  shape.SetContour(inner, 3);  // the same contour refilled: the wide run is gone
  EXPECT_EQ(shape.bounds.xmin, 0);
  EXPECT_EQ(shape.bounds.xmax, 400);
  ASSERT_TRUE(shape.NewContour());
  const IntPoint below[] = {{50, 350}, {60, 500}};
  shape.SetContour(below, 2);
  EXPECT_EQ(shape.bounds.xmin, 0);
  EXPECT_EQ(shape.bounds.xmax, 400);
  EXPECT_EQ(shape.bounds.ymin, 0);
  EXPECT_EQ(shape.bounds.ymax, 500);
}

TEST_F(ShapeTest, MultiPolygonBoundsAndRecordsSkipEmptyContours) {
  // Empty contours add no records: one style change, two edges and the end.
  HFMultiPolygon shape;  // starts with one empty contour
  shape.NewContour();    // a second empty one
  shape.NewContour();
  const IntPoint points[] = {{1000, 200}, {1200, 100}, {900, 300}};
  shape.SetContour(points, 3);
  shape.SetContour(points, 0);  // no points: nothing changes
  EXPECT_EQ(shape.bounds.ymin, 100);
  EXPECT_EQ(shape.bounds.ymax, 300);
  EXPECT_EQ(shape.bounds.xmin, 900);
  EXPECT_EQ(shape.bounds.xmax, 1200);

  const auto records = RecordsWhenPlaced(shape);
  int changes = 0;
  for (const auto& r : records) changes += r.kind == RecordKind::StyleChange;
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(records.size(), 4u);

  HFMultiPolygon empty;
  EXPECT_EQ(empty.bounds.xmin, 0);
  EXPECT_EQ(empty.bounds.ymax, 0);
}

// Records 1-3 are the outer edges and record 4 starts the hole. The hole's move is absolute,
// (20,20), and it uses the same style indexes as the outer contour.
TEST_F(ShapeTest, ContoursAreWrittenInOrderEachFromItsOwnStart) {
  HFMultiPolygon shape;
  const IntPoint outer[] = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
  const IntPoint hole[] = {{20, 20}, {40, 20}, {20, 40}, {20, 20}};
  shape.SetContour(outer, 4);
  shape.NewContour();
  shape.SetContour(hole, 4);
  const auto r = RecordsWhenPlaced(shape);
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0].moveX, 0);
  EXPECT_EQ(r[4].kind, RecordKind::StyleChange);
  EXPECT_EQ(r[4].moveX, 20);
  EXPECT_EQ(r[4].moveY, 20);
  EXPECT_EQ(r[4].fill1, r[0].fill1);
  EXPECT_EQ(r[4].line, r[0].line);
}

TEST_F(ShapeTest, ContourThatCannotBeMadeNeverOverwritesTheFinishedOne) {
  HFMultiPolygon shape;
  shape.SetContour(kSquare, 5);
  // Allocations fail until reset, so no new contour can be made.
  hostapp::FailAllAllocations();
  EXPECT_FALSE(shape.NewContour());
  hostapp::ResetAllocationFaults();
  const IntPoint hole[] = {{50, 50}, {60, 50}};
  // After the failed NewContour, this contour is not written over contour 0, and the bounds remain
  // the square's.
  shape.SetContour(hole, 2);
  ASSERT_EQ(shape.ContourCount(), 1u);
  EXPECT_EQ(shape.ContourAt(0)->records.Count(), 5u);
  EXPECT_EQ(shape.bounds.xmax, 200);
}

TEST_F(ShapeTest, RemovalThatCannotBeLinkedAssertsAndEmitsNoTag) {
  HFAnimation movie;
  HFPolygon* never = Square();
  FTagList& tags = movie.Frame(0)->Tags();
  movie.Frame(0)->RemoveObject(never);
  EXPECT_EQ(tags.Count(), 0u) << "a stray removal would take another shape off at its depth";
  // A never-placed shape gives two asserts and no tag.
  EXPECT_EQ(Console(), (std::vector<std::string>{"***** FLASHASSERT *** HFObject 103", "***** FLASHASSERT *** HFObject 96"}));

  ClearConsole();
  HFPolygon* twice = Square();
  movie.Frame(0)->AddObject(twice);
  movie.Frame(1)->RemoveObject(twice);
  // The second removal finds no placement and gives one assert and no tag.
  movie.Frame(2)->RemoveObject(twice);
  EXPECT_EQ(movie.Frame(2)->Tags().Count(), 0u);
  EXPECT_EQ(Console(), (std::vector<std::string>{"***** FLASHASSERT *** HFObject 102"}));
  WriteAndRead(movie);  // and the movie is sound
  delete never;
  delete twice;
}

// An edge delta takes at most 17 bits (a 4-bit count plus 2): one record holds deltas from
// -65536 to 65535, and anything longer is written in pieces that still add up to the edge.
TEST_F(ShapeTest, EdgesAtTheLimitOfARecordAreWrittenWholeAndLongerOnesInPieces) {
  struct Case {
    std::int32_t dx, dy;
    std::size_t edges;
  } cases[] = {
      {65535, 0, 1},      {65536, 0, 2},  {0, -65536, 1},  {0, -65537, 2}, {-65535, 65535, 1},
      {65536, -65536, 2}, {131070, 0, 2}, {131071, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edge (" << c.dx << ", " << c.dy << ")");
    // Each case builds its own movie, so ids restart here.
    FDT::RestartCharacterIds();
    const IntPoint points[] = {{0, 0}, {c.dx, c.dy}};
    HFPolygon shape(points, 2);
    const auto r = RecordsWhenPlaced(shape);
    // Sums the pieces in 64 bits, so long edges add up without overflow.
    std::int64_t x = 0, y = 0;
    std::size_t edges = 0;
    for (const auto& rec : r) {
      if (rec.kind != swfread::RecordKind::StraightEdge) continue;
      ++edges;
      EXPECT_LE(rec.edgeBits, 17);
      x += rec.dx;
      y += rec.dy;
    }
    EXPECT_EQ(edges, c.edges);
    EXPECT_EQ(x, c.dx);
    EXPECT_EQ(y, c.dy);
  }
}

TEST_F(ShapeTest, CoordinatesBeyondTheFormatAreClampedAndLongEdgesStillEndRight) {
  // INT32_MAX and INT32_MIN clamp to ±kMaxTwips. The deltas from the move at (0,0) must then end
  // exactly on the clamped last point.
  const IntPoint points[] = {{0, 0}, {2000000, 0}, {2000000, -2000000}, {INT32_MAX, INT32_MIN}};
  HFPolygon shape(points, 4);
  EXPECT_EQ(shape.bounds.xmax, kMaxTwips);
  EXPECT_EQ(shape.bounds.ymin, -kMaxTwips);
  const auto r = RecordsWhenPlaced(shape);
  std::int64_t x = 0, y = 0;
  for (const auto& rec : r) {
    x += rec.dx;
    y += rec.dy;
  }
  EXPECT_EQ(x, kMaxTwips);
  EXPECT_EQ(y, -kMaxTwips);
  EXPECT_GT(r.size(), 5u) << "long edges are written in pieces";
}

// Each step restarts ids, then makes a shape with two contours. It places the shape, removes it
// and places it again, then writes. Frames may be null under failed allocations. With no failure,
// the write must succeed, and any file that was written must parse strictly.
TEST_F(ShapeTest, EveryFailedAllocationLeavesOutWholeTagsAndLeaksNothing) {
  const std::string path = PathOf("fault.swf");
  SweepOptions options;
  options.folder = dir_.string();
  SweepAllocationFailures([&](AllocationStep& step) {
    FDT::RestartCharacterIds();
    step.Arm();
    {
      HFAnimation movie;
      HFMultiPolygon shape;
      shape.SetContour(kSquare, 5);
      shape.NewContour();
      shape.SetContour(kSquare, 3);
      HFAnimationFrame* f0 = movie.Frame(0);
      if (f0) f0->AddObject(&shape);
      HFAnimationFrame* f1 = movie.Frame(1);
      if (f1) {
        f1->RemoveObject(&shape);
        f1->AddObject(&shape);
      }
      const bool written = movie.Write(HostFilename(path.c_str()));
      step.Disarm();
      const bool failed = step.Failed();
      if (!failed) {
        EXPECT_TRUE(written);
      }
      if (std::filesystem::exists(path)) {
        swfread::Movie read;
        std::string error;
        EXPECT_TRUE(swfread::ReadSwfFile(path, read, error)) << error;
      }
    }
    // Removes this run's file so the next step starts without it.
    std::filesystem::remove(path);  // what a run wrote; anything else left is stray
  }, options);
}

}  // namespace
