/*
 * Drives the edge set and the segment set through every overlap case between two collinear pieces
 * on the x axis, in cancel and merge modes, and through touching, apart, tiny, empty and
 * out-of-memory inputs. Each test adds pieces, calls ResolveOverlaps, then exports and compares
 * the exported x values with a table; for edges it also compares the flag word, read back as id.
 * EdgeOverlapCase and SegmentOverlapCase are checked against the same table, so one row ties a
 * case number to the pieces each mode must produce. Expected lists are in export order, and in the
 * flag-word test untouched pieces come before the new ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/stack"
#include "lines/EdgeSet.h"
#include "lines/SegmentSet.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

// Pieces along the x axis, where every foot and midpoint is exact: a piece is its two x values
// and, for the edge set, its id (F carries 1, G carries 2).
struct X {
  double a, b;
  // For edges, id is passed to EdgeLine::FromPoints and read back from BSPEdge::flags; segments
  // have no id, and both the helpers and the segment columns leave it at 0.
  int id = 0;
};
using Xs = std::vector<X>;

// One table row: the case number both classifiers must report for F then G, and the pieces each
// set must export after resolving in each mode. Cases 3 and 4 each have two rows, since reversing
// the inner piece does not change the case number.
struct OverlapRow {
  int overlapCase;
  X f, g;
  Xs edgeCancel, edgeMerge;  // the edge set's pieces after resolving F then G
  // Segment columns hold only x pairs; their default id of 0 matches what the segment Resolve
  // reads back.
  Xs segmentCancel, segmentMerge;
};

// Row 13 traced: F 0..2 and G 1..3 share 1..2. Cancel keeps F's 0..1 and G's 2..3. Edge merge also
// keeps the shared 1..2 under F's id 1, while segment merge keeps F whole as 0..2 and adds G's
// rest 2..3. Where G runs against F (10, 12, 14, 16), the kept pieces follow G's direction, e.g.
// 4..2.
const OverlapRow kRows[] = {
    {1, {0, 4, 1}, {0, 4, 2}, {}, {{0, 4, 1}}, {}, {{0, 4}}},
    {2, {0, 4, 1}, {4, 0, 2}, {}, {{0, 4, 1}}, {}, {{0, 4}}},
    {3, {0, 4, 1}, {1, 3, 2}, {{0, 1, 1}, {3, 4, 1}}, {{0, 1, 1}, {1, 3, 1}, {3, 4, 1}},
     {{0, 1}, {3, 4}}, {{0, 4}}},
    {3, {0, 4, 1}, {3, 1, 2}, {{0, 1, 1}, {3, 4, 1}}, {{0, 1, 1}, {1, 3, 1}, {3, 4, 1}},
     {{0, 1}, {3, 4}}, {{0, 4}}},
    {4, {1, 3, 1}, {0, 4, 2}, {{0, 1, 2}, {3, 4, 2}}, {{0, 1, 2}, {1, 3, 2}, {3, 4, 2}},
     {{0, 1}, {3, 4}}, {{0, 4}}},
    {4, {3, 1, 1}, {0, 4, 2}, {{0, 1, 2}, {3, 4, 2}}, {{0, 1, 2}, {1, 3, 2}, {3, 4, 2}},
     {{0, 1}, {3, 4}}, {{0, 4}}},
    {5, {0, 4, 1}, {0, 2, 2}, {{2, 4, 1}}, {{0, 2, 1}, {2, 4, 1}}, {{2, 4}}, {{0, 4}}},
    {6, {0, 4, 1}, {2, 0, 2}, {{2, 4, 1}}, {{0, 2, 1}, {2, 4, 1}}, {{2, 4}}, {{0, 4}}},
    {7, {0, 4, 1}, {2, 4, 2}, {{0, 2, 1}}, {{0, 2, 1}, {2, 4, 1}}, {{0, 2}}, {{0, 4}}},
    {8, {0, 4, 1}, {4, 2, 2}, {{0, 2, 1}}, {{0, 2, 1}, {2, 4, 1}}, {{0, 2}}, {{0, 4}}},
    {9, {0, 2, 1}, {0, 4, 2}, {{2, 4, 2}}, {{0, 2, 2}, {2, 4, 2}}, {{2, 4}}, {{0, 4}}},
    {10, {0, 2, 1}, {4, 0, 2}, {{4, 2, 2}}, {{4, 2, 2}, {2, 0, 2}}, {{4, 2}}, {{4, 0}}},
    {11, {2, 4, 1}, {0, 4, 2}, {{0, 2, 2}}, {{0, 2, 2}, {2, 4, 2}}, {{0, 2}}, {{0, 4}}},
    {12, {2, 4, 1}, {4, 0, 2}, {{2, 0, 2}}, {{4, 2, 2}, {2, 0, 2}}, {{2, 0}}, {{4, 0}}},
    {13, {0, 2, 1}, {1, 3, 2}, {{0, 1, 1}, {2, 3, 2}}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}},
     {{0, 1}, {2, 3}}, {{0, 2}, {2, 3}}},
    {14, {0, 2, 1}, {3, 1, 2}, {{0, 1, 1}, {3, 2, 2}}, {{0, 1, 1}, {1, 2, 1}, {3, 2, 2}},
     {{0, 1}, {3, 2}}, {{0, 2}, {3, 2}}},
    {15, {1, 3, 1}, {0, 2, 2}, {{0, 1, 2}, {2, 3, 1}}, {{0, 1, 2}, {1, 2, 1}, {2, 3, 1}},
     {{2, 3}, {0, 1}}, {{1, 3}, {0, 1}}},
    {16, {1, 3, 1}, {2, 0, 2}, {{1, 0, 2}, {2, 3, 1}}, {{1, 0, 2}, {2, 1, 1}, {2, 3, 1}},
     {{2, 3}, {1, 0}}, {{1, 3}, {1, 0}}},
};

// Builds an edge along x at height y and depth z, with w 1 at both ends and the piece's id as its
// flag word; y and z let a test move G off F's line.
EdgeLine EdgeOf(const X& x, double y = 0, double z = 0) {
  return EdgeLine::FromPoints(Point4::Make(x.a, y, z, 1), Point4::Make(x.b, y, z, 1), x.id);
}
// The same piece as a segment; the id has no place in a segment and is dropped.
Segment SegmentOf(const X& x, double y = 0, double z = 0) {
  return Segment::FromPoints({x.a, y, z}, {x.b, y, z});
}

class LineSetTest : public HostFixture {
 protected:
  // Runs one resolution on a fresh edge set and reads back each exported edge's from.x, to.x and
  // flags, in export order; the default tolerance matches the 1e-5 given to the classifier checks.
  static Xs Resolve(std::int32_t mode, const std::vector<EdgeLine>& pieces, double tol = 1e-5) {
    EdgeSet set;
    set.mode = mode;
    set.tolerance = tol;
    for (const EdgeLine& p : pieces) set.Add(p);
    set.ResolveOverlaps();
    Stack<BSPEdge> out;
    set.ExportLines(out);
    Xs xs;
    for (int k = 0; k < out.count; ++k)
      xs.push_back({out.data[k].from.x, out.data[k].to.x, static_cast<int>(out.data[k].flags)});
    return xs;
  }
  // The segment counterpart; ids come back as 0 to match the segment columns.
  static Xs Resolve(std::int32_t mode, const std::vector<Segment>& pieces, double tol = 1e-5) {
    SegmentSet set;
    set.mode = mode;
    set.tolerance = tol;
    for (const Segment& p : pieces) set.Add(p);
    set.ResolveOverlaps();
    Stack<LineSegment> out;
    set.ExportLineSegments(out);
    Xs xs;
    for (int k = 0; k < out.count; ++k) xs.push_back({out.data[k].a.x, out.data[k].b.x, 0});
    return xs;
  }
  // Compares piece by piece in order, so the count and the export order must both match. ASSERT_EQ
  // on the count returns from this helper only, so the caller goes on to its next check; row only
  // labels the failure message.
  static void ExpectPieces(const Xs& got, const Xs& want, bool ids, const char* what, int row) {
    ASSERT_EQ(got.size(), want.size()) << what << " case " << row;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_DOUBLE_EQ(got[k].a, want[k].a) << what << " case " << row << " piece " << k;
      EXPECT_DOUBLE_EQ(got[k].b, want[k].b) << what << " case " << row << " piece " << k;
      if (ids) {
        EXPECT_EQ(got[k].id, want[k].id) << what << " case " << row << " piece " << k;
      }
    }
  }
};

// Each row is checked six ways. The case number doubles as the failure label, so the two rows of
// case 3 print the same label, as do the two rows of case 4.
TEST_F(LineSetTest, TheSixteenOverlapCasesInBothModes) {
  for (const OverlapRow& r : kRows) {
    const int c = r.overlapCase;
    // The order F then G matters: swapping them turns case 3 into 4 and 9 into 5, since the case
    // says which piece lies inside the other.
    EXPECT_EQ(EdgeOverlapCase(EdgeOf(r.f), EdgeOf(r.g), 1e-5), c);
    EXPECT_EQ(SegmentOverlapCase(SegmentOf(r.f), SegmentOf(r.g), 1e-5), c);
    const std::vector<EdgeLine> edges = {EdgeOf(r.f), EdgeOf(r.g)};
    const std::vector<Segment> segments = {SegmentOf(r.f), SegmentOf(r.g)};
    ExpectPieces(Resolve(EdgeSet::kCancel, edges), r.edgeCancel, true, "edge cancel", c);
    ExpectPieces(Resolve(EdgeSet::kMerge, edges), r.edgeMerge, true, "edge merge", c);
    ExpectPieces(Resolve(SegmentSet::kCancel, segments), r.segmentCancel, false, "segment cancel", c);
    ExpectPieces(Resolve(SegmentSet::kMerge, segments), r.segmentMerge, false, "segment merge", c);
  }
}

// Pieces that share only an end, lie apart on one line, or run parallel 0.001 away (a hundred
// times the 1e-5 tolerance) must come out as they went in, in both modes.
TEST_F(LineSetTest, PiecesThatOnlyTouchOrLieApartAreLeftAlone) {
  const struct {
    X f, g;
    double gy;  // G's offset off F's line
  } rows[] = {
      {{0, 1, 1}, {1, 2, 2}, 0},      // end to end
      {{0, 1, 1}, {2, 3, 2}, 0},      // one line, a gap between
      {{0, 1, 1}, {0, 1, 2}, 0.001},  // parallel beyond the tolerance
      {{0, 2, 1}, {1, 3, 2}, 0.001},
  };
  for (const auto& r : rows) {
    // EdgeSet's mode constants drive both sets here, and mode doubles as the failure label.
    for (std::int32_t mode : {EdgeSet::kCancel, EdgeSet::kMerge}) {
      const Xs edges = Resolve(mode, std::vector<EdgeLine>{EdgeOf(r.f), EdgeOf(r.g, r.gy)});
      // Only x values and ids are compared, so G's y offset never enters the check.
      ExpectPieces(edges, {r.f, r.g}, true, "edge", mode);
      const Xs segments =
          Resolve(mode, std::vector<Segment>{SegmentOf(r.f), SegmentOf(r.g, r.gy)});
      ExpectPieces(segments, {r.f, r.g}, false, "segment", mode);
    }
  }
}

// Traced through the table: 0..1 against 0..2 is case 9, whose cancel leaves 1..2. That equals the
// other short piece (case 1), whose cancel leaves nothing.
TEST_F(LineSetTest, ALongPieceCancelsTheTwoShortOnesItCovers) {
  const Xs none;
  ExpectPieces(Resolve(EdgeSet::kCancel, std::vector<EdgeLine>{EdgeOf({0, 1, 1}),
                                                               EdgeOf({1, 2, 1}),
                                                               EdgeOf({0, 2, 1})}),
               none, true, "edge", 0);
  ExpectPieces(Resolve(SegmentSet::kCancel, std::vector<Segment>{SegmentOf({0, 1, 0}),
                                                                 SegmentOf({1, 2, 0}),
                                                                 SegmentOf({0, 2, 0})}),
               none, false, "segment", 0);
}

// G sits 4e-6 above F in z, inside the 1e-5 tolerance, so the pair is case 1. Merge keeps one edge
// whose ends are the midpoints of matching ends: z = (0 + 0.000004) / 2 = 0.000002, with x still
// 2.
TEST_F(LineSetTest, MergeAveragesTwoEdgesThatLieWithinTheTolerance) {
  EdgeSet set;
  set.mode = EdgeSet::kMerge;
  set.tolerance = 1e-5;
  set.Add(EdgeOf({0, 2, 1}));
  set.Add(EdgeOf({0, 2, 2}, 0, 0.000004));
  set.ResolveOverlaps();
  Stack<BSPEdge> out;
  set.ExportLines(out);
  ASSERT_EQ(out.count, 1);
  EXPECT_DOUBLE_EQ(out.data[0].from.z, 0.000002);
  EXPECT_DOUBLE_EQ(out.data[0].to.z, 0.000002);
  EXPECT_EQ(out.data[0].to.x, 2);
}

TEST_F(LineSetTest, ExportedEdgesKeepTheFlagWordsOfThePiecesTheyCameFrom) {
  EdgeSet set;
  set.mode = EdgeSet::kCancel;
  set.tolerance = 1e-5;
  // Two fragments' cut edges share the stretch 1..2; both carry the cut flag.
  for (const X& x : {X{0, 2, 8}, X{3, 1, 8}, X{5, 6, EdgeCut | EdgeHard}}) set.Add(EdgeOf(x));
  // 0..2 against 3..1 is case 14, so cancel replaces the pair with 0..1 and 3..2, both with flag
  // 8; 5..6 touches neither and stays.
  set.ResolveOverlaps();
  Stack<BSPEdge> out;
  out.Push(BSPEdge());  // ExportLines appends
  set.ExportLines(out);
  // Placeholder plus three edges. The untouched 5..6 comes right after the placeholder and the two
  // new pieces follow it, so index 1 holds the cut and hard flags.
  ASSERT_EQ(out.count, 4);
  EXPECT_EQ(out.data[1].flags, static_cast<std::uint32_t>(EdgeCut | EdgeHard));
  EXPECT_EQ(out.data[2].flags, 8u);
  EXPECT_EQ(out.data[3].flags, 8u);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(out.data[k].beamPlane.w, 0.0);
}

// No ResolveOverlaps runs here. Export alone drops the edge whose ends differ by 1e-5 on each axis
// and the segment of length 1e-5, and keeps the unit pieces.
TEST_F(LineSetTest, ExportDropsPiecesWhoseEndsNearlyMeet) {
  EdgeSet edges;
  edges.Add(EdgeLine::FromPoints(Point4::Make(0, 0, 0, 1), Point4::Make(1e-5, -1e-5, 1e-5, 1), 3));
  edges.Add(EdgeOf({0, 1, 4}));
  Stack<BSPEdge> out;
  edges.ExportLines(out);
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(out.data[0].flags, 4u);

  SegmentSet segments;
  segments.Add(Segment::FromPoints({0, 0, 0}, {0, 0, 1e-5}));
  segments.Add(SegmentOf({0, 1, 0}));
  Stack<LineSegment> lines;
  // A line already in the stack must stay first, showing the export appends after it.
  lines.Push(LineSegment{{7, 7, 7}, {8, 8, 8}});
  segments.ExportLineSegments(lines);
  ASSERT_EQ(lines.count, 2);
  EXPECT_EQ(lines.data[0].a.x, 7);
  EXPECT_EQ(lines.data[1].b.x, 1);
}

// With no pieces nothing is exported; a single piece comes back unchanged, flag word 5 included.
TEST_F(LineSetTest, FewerThanTwoPiecesAreLeftAsTheyAre) {
  ExpectPieces(Resolve(EdgeSet::kCancel, std::vector<EdgeLine>{}), {}, true, "edge", 0);
  ExpectPieces(Resolve(EdgeSet::kCancel, std::vector<EdgeLine>{EdgeOf({0, 1, 5})}), {{0, 1, 5}},
               true, "edge", 1);
  ExpectPieces(Resolve(SegmentSet::kCancel, std::vector<Segment>{SegmentOf({0, 1, 0})}),
               {{0, 1, 0}}, false, "segment", 1);
}

// A resolution that runs out of memory stops with every piece still in place: a pair is replaced
// whole or not at all.
TEST_F(LineSetTest, RunningOutOfMemoryKeepsEveryPiece) {
  // Each run builds fresh sets from 0..2 and 1..3 (case 13); the count returned must show at least
  // one run where an allocation failed.
  const std::int64_t failedRuns = SweepAllocationFailures([&](AllocationStep& step) {
    EdgeSet edges;
    edges.mode = EdgeSet::kCancel;
    edges.tolerance = 1e-5;
    SegmentSet segments;
    segments.mode = SegmentSet::kCancel;
    segments.tolerance = 1e-5;
    for (const X& x : {X{0, 2, 1}, X{1, 3, 2}}) {
      edges.Add(EdgeOf(x));
      segments.Add(SegmentOf(x));
    }
    // Only the two resolutions run between Arm and Disarm.
    step.Arm();
    edges.ResolveOverlaps();
    segments.ResolveOverlaps();
    step.Disarm();
    const bool failed = step.Failed();
    // The out-of-memory state is cleared before the exports, which must run whatever the
    // resolution met.
    ClearOutOfMemory();
    Stack<BSPEdge> out;
    edges.ExportLines(out);
    Stack<LineSegment> lines;
    segments.ExportLineSegments(lines);
    // Whole means the original 0..2 and 1..3 are still there; done means case 13's cancel result,
    // 0..1 and 2..3. A failed run may end either way, a clean run only done.
    const bool edgesWhole = out.count == 2 && out.data[0].to.x == 2 && out.data[1].from.x == 1;
    const bool edgesDone = out.count == 2 && out.data[0].to.x == 1 && out.data[1].from.x == 2;
    EXPECT_TRUE(failed ? edgesWhole || edgesDone : edgesDone);
    const bool segmentsWhole = lines.count == 2 && lines.data[0].b.x == 2 && lines.data[1].a.x == 1;
    const bool segmentsDone = lines.count == 2 && lines.data[0].b.x == 1 && lines.data[1].a.x == 2;
    EXPECT_TRUE(failed ? segmentsWhole || segmentsDone : segmentsDone);
  });
  EXPECT_GT(failedRuns, 0);
}

}  // namespace
