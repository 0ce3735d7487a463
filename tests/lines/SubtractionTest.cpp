#include <gtest/gtest.h>

#include <vector>

#include "foundation/stack"
#include "lines/SegmentSet.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

using Lines = std::vector<LineSegment>;

LineSegment L(double ax, double ay, double bx, double by) { return {{ax, ay, 0}, {bx, by, 0}}; }

class SubtractionTest : public HostFixture {
 protected:
  static Stack<LineSegment> ToStack(const Lines& lines) {
    Stack<LineSegment> s;
    for (const LineSegment& l : lines) s.Push(l);
    return s;
  }
  static void ExpectLines(const Stack<LineSegment>& got, const Lines& want, int row) {
    ASSERT_EQ(got.count, static_cast<int>(want.size())) << "row " << row;
    for (int k = 0; k < got.count; ++k) {
      EXPECT_DOUBLE_EQ(got.data[k].a.x, want[k].a.x) << "row " << row << " piece " << k;
      EXPECT_DOUBLE_EQ(got.data[k].a.y, want[k].a.y) << "row " << row << " piece " << k;
      EXPECT_DOUBLE_EQ(got.data[k].b.x, want[k].b.x) << "row " << row << " piece " << k;
      EXPECT_DOUBLE_EQ(got.data[k].b.y, want[k].b.y) << "row " << row << " piece " << k;
    }
  }
};

struct SubtractionRow {
  Lines set, q, result;
  double tol;
};

TEST_F(SubtractionTest, RemovesWhatTheSetCoversAndKeepsTheRestInOrder) {
  const SubtractionRow rows[] = {
      // A piece inside: both ends of q's piece remain, whichever way the set's piece runs.
      {{L(1, 0, 2, 0)}, {L(0, 0, 3, 0)}, {L(0, 0, 1, 0), L(2, 0, 3, 0)}, 1e-5},
      {{L(2, 0, 1, 0)}, {L(0, 0, 3, 0)}, {L(0, 0, 1, 0), L(2, 0, 3, 0)}, 1e-5},
      // Partial overlap: only the stretch beyond the set's piece is left.
      {{L(1, 0, 3, 0)}, {L(0, 0, 2, 0)}, {L(0, 0, 1, 0)}, 1e-5},
      {{L(-1, 0, 1, 0)}, {L(2, 0, 0, 0)}, {L(2, 0, 1, 0)}, 1e-5},
      // Covered whole (equal, reversed, longer): gone.
      {{L(0, 0, 2, 0)}, {L(0, 0, 2, 0)}, {}, 1e-5},
      {{L(0, 0, 2, 0)}, {L(2, 0, 0, 0)}, {}, 1e-5},
      {{L(-1, 0, 3, 0)}, {L(0, 0, 2, 0)}, {}, 1e-5},
      // Untouched pieces keep their place; remainders of cut ones follow in the order made.
      {{L(1, 0, 2, 0)},
       {L(0, 5, 1, 5), L(0, 0, 3, 0), L(0, 0.001, 3, 0.001), L(5, 0, 6, 0)},
       {L(0, 5, 1, 5), L(0, 0.001, 3, 0.001), L(5, 0, 6, 0), L(0, 0, 1, 0), L(2, 0, 3, 0)},
       1e-5},
      // Two set pieces carve one q piece in turn; the remainders are cut again.
      {{L(1, 0, 2, 0), L(3, 0, 4, 0)}, {L(0, 0, 5, 0)},
       {L(0, 0, 1, 0), L(2, 0, 3, 0), L(4, 0, 5, 0)}, 1e-5},
      // Beside the set's piece within a large tolerance counts as lying on it.
      {{L(0, 0, 2, 0)}, {L(0, 0.15, 2, 0.15)}, {}, 0.2},
      {{L(0, 0, 2, 0)}, {L(0, 0.25, 2, 0.25)}, {L(0, 0.25, 2, 0.25)}, 0.2},
      // An empty set changes nothing.
      {{}, {L(0, 0, 1, 0), L(3, 3, 1, 1)}, {L(0, 0, 1, 0), L(3, 3, 1, 1)}, 1e-5},
  };
  int row = 0;
  for (const auto& r : rows) {
    SegmentSet set;
    set.tolerance = r.tol;
    for (const LineSegment& s : r.set) set.Add(Segment::FromLineSegment(s));
    Stack<LineSegment> q = ToStack(r.q);
    set.SubtractFrom(q);
    ExpectLines(q, r.result, row);
    EXPECT_EQ(set.items.count, static_cast<int>(r.set.size())) << "the set is kept";
    ++row;
  }
}

TEST_F(SubtractionTest, AnEmptyListStaysEmptyAndTheSetCanSubtractAgain) {
  SegmentSet set;
  set.tolerance = 1e-5;
  set.Add(Segment::FromLineSegment(L(1, 0, 2, 0)));
  Stack<LineSegment> empty;
  set.SubtractFrom(empty);
  EXPECT_EQ(empty.count, 0);
  Stack<LineSegment> q = ToStack({L(0, 0, 3, 0)});
  set.SubtractFrom(q);
  set.SubtractFrom(q);
  ExpectLines(q, {L(0, 0, 1, 0), L(2, 0, 3, 0)}, 0);
}

// When memory runs out, the list and the set come back as they were: nothing is lost.
TEST_F(SubtractionTest, RunningOutOfMemoryLosesNothing) {
  const Lines q0 = {L(0, 0, 3, 0), L(0, 1, 3, 1), L(5, 5, 6, 6)};
  const std::int64_t failedRuns = SweepAllocationFailures([&](AllocationStep& step) {
    SegmentSet set;
    set.tolerance = 1e-5;
    set.Add(Segment::FromLineSegment(L(1, 0, 2, 0)));
    set.Add(Segment::FromLineSegment(L(1, 1, 2, 1)));
    Stack<LineSegment> q = ToStack(q0);
    step.Arm();
    set.SubtractFrom(q);
    if (!step.Failed()) {
      ExpectLines(q, {L(5, 5, 6, 6), L(0, 0, 1, 0), L(2, 0, 3, 0), L(0, 1, 1, 1), L(2, 1, 3, 1)}, -1);
      return;
    }
    EXPECT_EQ(IsOutOfMemory(), 1);
    ExpectLines(q, q0, -1);
    EXPECT_EQ(set.items.count, 2);
  });
  EXPECT_GT(failedRuns, 0);
}

}  // namespace
