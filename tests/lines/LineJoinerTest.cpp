/*
 * Tests JoinAllLineFragments and JoinLineFragments, which merge a line piece with one that
 * continues it head to tail along the same line. The absorbing piece keeps its own flags and
 * plane, and no joint is made at a given fixed point. PlainJoin restates the joiner's rule
 * directly, reading every candidate through a BucketIndex keyed by each end's distance from the
 * origin. This lets random long lists be compared piece by piece with the real joiner. The last
 * test makes allocations fail and checks that the pieces still cover the same total length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/stack"
#include "lines/BucketIndex.h"
#include "lines/LineJoiner.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

// Ends get w = 1. The plane's w is minus the flags, so the surviving plane shows which piece it
// came from: flags 2 gives w = -2.
BSPEdge Piece(DVector a, DVector b, std::uint32_t flags = 0) {
  BSPEdge e;
  e.from = Point4::Make(a.x, a.y, a.z, 1);
  e.to = Point4::Make(b.x, b.y, b.z, 1);
  e.flags = flags;
  e.beamPlane = Point4::Make(0, 0, 1, -static_cast<double>(flags));
  return e;
}

// The joiner as plainly as it can be put: every candidate read through the bucket index, pieces
// taken out by ordered removal and RemoveId.
void PlainJoin(std::vector<BSPEdge>& pieces) {
  // freeA and freeB say whether the from and to ends may still be joined. distA and distB are the
  // ends' distances from the origin, used as bucket keys.
  struct Rec {
    bool freeA, freeB;
    BSPEdge line;
    double distA, distB;
  };
  auto xyz = [](const Point4& p) { return DVector(p.x, p.y, p.z); };
  auto minus = [](DVector a, DVector b) { return DVector(a.x - b.x, a.y - b.y, a.z - b.z); };
  auto dot = [](DVector a, DVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto len = [&](DVector a) { return std::sqrt(dot(a, a)); };
  if (pieces.size() < 2) return;
  std::vector<Rec> r;
  // Ends that meet within 1e-5 have keys within about 1e-5. They land in the same bucket or a
  // neighbouring one, and Query adds the nearer neighbouring bucket.
  for (const BSPEdge& e : pieces) r.push_back({true, true, e, len(xyz(e.from)), len(xyz(e.to))});
  BucketIndex index;
  // Init takes two entries per piece and starts the key range at the first key. Extend then widens
  // the range over every key before anything is inserted.
  index.Init(2 * static_cast<int>(r.size()), r[0].distA);
  for (const Rec& x : r) {
    index.Extend(x.distA);
    index.Extend(x.distB);
  }
  for (size_t k = 0; k < r.size(); ++k) {
    // Each record is filed twice, under both end keys, with its list position as its id.
    index.Insert(r[k].distA, static_cast<int>(k));
    index.Insert(r[k].distB, static_cast<int>(k));
  }
  for (int i = 0; i < static_cast<int>(r.size()); ++i) {
    if (!r[i].freeA && !r[i].freeB) continue;
    const DVector a = xyz(r[i].line.from), b = xyz(r[i].line.to);
    int absorbed = -1;
    Stack<std::int32_t> c;
    // Joining at the from end: piece j's to end must be at a, and j must run in the direction of b
    // − a. A dot product below −0.999 allows a turn of under about 2.56 degrees. The point a must
    // also lie within 1e-5 of the line from b to j's from end. Record i then takes j's from end
    // and j's freeA.
    if (r[i].freeA) {
      const DVector u = Normalize(minus(b, a));
      index.Query(r[i].distA, c);
      for (int k = 0; k < c.count && absorbed < 0; ++k) {
        const int j = c.data[k];
        if (j == i || !r[j].freeB) continue;
        const DVector cc = xyz(r[j].line.from), d = xyz(r[j].line.to);
        if (ApproxEqual(a, d, 1e-5) && dot(Normalize(minus(cc, d)), u) < -0.999 &&
            len(PerpendicularToLine(b, minus(cc, b), a)) < 1e-5) {
          r[i].line.from = r[j].line.from;
          r[i].freeA = r[j].freeA;
          absorbed = j;
        }
      }
    }
    // The to end is tried only if the from end absorbed nothing, so each visit absorbs at most one
    // piece. The stack is emptied before it is reused.
    if (absorbed < 0 && r[i].freeB) {
      const DVector u = Normalize(minus(a, b));
      while (c.count) c.Pop();
      index.Query(r[i].distB, c);
      for (int k = 0; k < c.count && absorbed < 0; ++k) {
        const int j = c.data[k];
        if (j == i || !r[j].freeA) continue;
        const DVector cc = xyz(r[j].line.from), d = xyz(r[j].line.to);
        if (ApproxEqual(b, cc, 1e-5) && dot(Normalize(minus(d, cc)), u) < -0.999 &&
            len(PerpendicularToLine(a, minus(d, a), b)) < 1e-5) {
          r[i].line.to = r[j].line.to;
          r[i].freeB = r[j].freeB;
          absorbed = j;
        }
      }
    }
    if (absorbed < 0) continue;
    // RemoveId lowers every greater id by one, so ids stay equal to list positions after the
    // erase. distA and distB are never updated, so a grown piece looks its new end up under its
    // old key.
    index.RemoveId(absorbed);
    r.erase(r.begin() + absorbed);
    // Steps back so the absorbing record is visited again. For example, with i = 5 and absorbed =
    // 2, i becomes 3 and the loop's ++ gives 4, the old record 5.
    i = (absorbed < i ? i - 1 : i) - 1;  // look at the absorbing record again
  }
  pieces.clear();
  for (const Rec& x : r) pieces.push_back(x.line);
}

class LineJoinerTest : public HostFixture {
 protected:
  // Without fixed points the test uses JoinAllLineFragments; otherwise JoinLineFragments with the
  // points given.
  static std::vector<BSPEdge> Join(const std::vector<BSPEdge>& in,
                                   const std::vector<Point4>& fixed = {}) {
    Stack<BSPEdge> pieces;
    for (const BSPEdge& e : in) pieces.Push(e);
    Stack<Point4> points;
    for (const Point4& p : fixed) points.Push(p);
    if (fixed.empty())
      JoinAllLineFragments(pieces);
    else
      JoinLineFragments(pieces, points);
    return std::vector<BSPEdge>(pieces.data, pieces.data + pieces.count);
  }
};

TEST_F(LineJoinerTest, JoinsHeadToTailAndKeepsTheFirstPiecesFlagsAndPlane) {
  const BSPEdge first = Piece({0, 0, 0}, {1, 0, 0}, EdgeSource);
  const BSPEdge second = Piece({1, 0, 0}, {2, 0, 0}, EdgeHard);
  // Whichever piece is listed first absorbs the other, at whichever of its ends they meet.
  for (const auto& order : {std::vector<BSPEdge>{first, second}, std::vector<BSPEdge>{second, first}}) {
    const auto out = Join(order);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].from.x, 0);
    EXPECT_EQ(out[0].to.x, 2);
    EXPECT_EQ(out[0].flags, order[0].flags);
    EXPECT_EQ(out[0].beamPlane.w, order[0].beamPlane.w);
  }
}

// "fixed point elsewhere" still joins because neither point lies at the joint. A point with w = 0
// does not match a joint with w = 1. A gap of 5e-6 lies within the 1e-5 tolerance, while 2e-5 does
// not.
TEST_F(LineJoinerTest, PiecesThatMeetOtherwiseStayApart) {
  const struct {
    const char* what;
    BSPEdge a, b;
    std::vector<Point4> fixed;
    size_t count;
  } rows[] = {
      {"second ends meet", Piece({0, 0, 0}, {1, 0, 0}), Piece({2, 0, 0}, {1, 0, 0}), {}, 2},
      {"first ends meet", Piece({1, 0, 0}, {0, 0, 0}), Piece({1, 0, 0}, {2, 0, 0}), {}, 2},
      {"at a fixed point", Piece({0, 0, 0}, {1, 0, 0}), Piece({1, 0, 0}, {2, 0, 0}),
       {Point4::Make(1, 0, 0, 1)}, 2},
      {"fixed point elsewhere", Piece({0, 0, 0}, {1, 0, 0}), Piece({1, 0, 0}, {2, 0, 0}),
       {Point4::Make(5, 0, 0, 1), Point4::Make(0, 0, 0, 1)}, 1},
      {"fixed point with another w", Piece({0, 0, 0}, {1, 0, 0}), Piece({1, 0, 0}, {2, 0, 0}),
       {Point4::Make(1, 0, 0, 0)}, 1},
      {"ends 5e-6 apart meet", Piece({0, 0, 0}, {1, 0, 0}), Piece({1.000005, 0, 0}, {2, 0, 0}), {}, 1},
      {"ends 2e-5 apart do not", Piece({0, 0, 0}, {1, 0, 0}), Piece({1.00002, 0, 0}, {2, 0, 0}), {}, 2},
  };
  for (const auto& r : rows) EXPECT_EQ(Join({r.a, r.b}, r.fixed).size(), r.count) << r.what;
}

TEST_F(LineJoinerTest, TurnsPassTheDirectionTestOnlyBelowAboutTwoAndAHalfDegrees) {
  const struct {
    double degrees, length;
    size_t count;
  } rows[] = {
      {2, 1, 2},     // the meeting point lies about 0.017 off the far ends' line
      {2, 1e-4, 1},  // a short second piece keeps it within 1e-5
      {3, 1e-4, 2},  // too sharp, however short
      {3, 1, 2},
  };
  for (const auto& r : rows) {
    // The second piece turns by this angle at the joint. The direction test passes only if the
    // cosine of the turn exceeds 0.999, that is below about 2.56 degrees.
    const double a = r.degrees * M_PI / 180;
    const BSPEdge turned = Piece({1, 0, 0}, {1 + r.length * std::cos(a), r.length * std::sin(a), 0});
    EXPECT_EQ(Join({Piece({0, 0, 0}, {1, 0, 0}), turned}).size(), r.count)
        << r.degrees << " degrees over " << r.length;
  }
}

TEST_F(LineJoinerTest, ThreeCollinearPiecesJoinAccordingToTheirOrder) {
  const BSPEdge first = Piece({0, 0, 0}, {1, 0, 0}, 1), middle = Piece({1, 0, 0}, {2, 0, 0}, 2);
  const BSPEdge last = Piece({2, 0, 0}, {3, 0, 0}, 3);
  // The middle piece absorbs the first at its first end, then the last at its second end.
  const auto one = Join({middle, first, last});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].from.x, 0);
  EXPECT_EQ(one[0].to.x, 3);
  EXPECT_EQ(one[0].flags, 2u);
  // The grown first piece still looks its second end up under the key of the end it replaced.
  const auto two = Join({first, middle, last});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].to.x, 2);
  EXPECT_EQ(two[1].from.x, 2);
  EXPECT_EQ(two[1].to.x, 3);
}

// Fewer than two pieces are returned unchanged, flags included.
TEST_F(LineJoinerTest, NoneOrOnePieceIsLeftAsItIs) {
  EXPECT_TRUE(Join({}).empty());
  const auto one = Join({Piece({0, 0, 0}, {1, 0, 0}, 5)});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].flags, 5u);
}

TEST_F(LineJoinerTest, Point4ApproxEqualComparesAllFourComponents) {
  // A difference of 1e-5 in a component still counts as equal; 2e-5 in any component, w included,
  // does not.
  EXPECT_EQ(Point4ApproxEqual(Point4::Make(0, 0, 0, 1), Point4::Make(1e-5, 0, -1e-5, 1)), 1);
  EXPECT_EQ(Point4ApproxEqual(Point4::Make(1, 2, 3, 1), Point4::Make(1, 2, 3, 1.00002)), 0);
  EXPECT_EQ(Point4ApproxEqual(Point4::Make(1, 2, 3, 1), Point4::Make(1, 2.00002, 3, 1)), 0);
}

// Whether the buckets are crowded (the joiner then looks ends up by position) or not, the result
// must be that of reading every candidate through.
TEST_F(LineJoinerTest, LongListsJoinLikeThePlainReading) {
  std::mt19937 random(3);
  for (int round = 0; round < 16; ++round) {
    std::vector<BSPEdge> in;
    // Thirty lines of ten half-unit pieces, each line starting at integer coordinates. Every third
    // line runs along x, and about one piece in five is reversed, so some pieces cannot join head
    // to tail.
    for (int line = 0; line < 30; ++line) {
      const DVector o(random() % 7, random() % 7, random() % 7);
      const DVector d = line % 3 == 0 ? DVector(1, 0, 0) : Normalize(DVector(random() % 5 + 1.0, random() % 3, 1));
      for (int k = 0; k < 10; ++k) {
        const double t0 = k * 0.5, t1 = t0 + 0.5;
        DVector a(o.x + t0 * d.x, o.y + t0 * d.y, o.z + t0 * d.z);
        DVector b(o.x + t1 * d.x, o.y + t1 * d.y, o.z + t1 * d.z);
        if (random() % 5 == 0) std::swap(a, b);
        // The flags hold each piece's place in the original list, so the results can be matched
        // piece by piece.
        in.push_back(Piece(a, b, static_cast<std::uint32_t>(in.size())));
      }
    }
    // One piece far out stretches the key range, so all the others share a bucket or two.
    if (round % 2) in.push_back(Piece({5000, 0, 0}, {5001, 0, 0}, 9999));
    std::shuffle(in.begin(), in.end(), random);
    std::vector<BSPEdge> plain = in;
    PlainJoin(plain);
    const auto joined = Join(in);
    ASSERT_EQ(joined.size(), plain.size()) << round;
    // At least some pieces must have been joined, or the comparison would prove little.
    EXPECT_LT(joined.size(), in.size());
    for (size_t k = 0; k < joined.size(); ++k) {
      EXPECT_EQ(joined[k].flags, plain[k].flags);
      EXPECT_EQ(joined[k].from.x, plain[k].from.x);
      EXPECT_EQ(joined[k].to.y, plain[k].to.y);
    }
  }
}

// Out of memory keeps every piece: nothing has been joined, or what has been joined stays so.
TEST_F(LineJoinerTest, RunningOutOfMemoryLosesNoPiece) {
  std::vector<BSPEdge> in;
  // Sixty unit pieces along x that can all join into one; `whole` is the result with no failures.
  for (int k = 0; k < 60; ++k) in.push_back(Piece({k * 1.0, 0, 0}, {k + 1.0, 0, 0}));
  Stack<BSPEdge> whole;
  for (const BSPEdge& e : in) whole.Push(e);
  JoinAllLineFragments(whole);
  // Runs the body with allocation failures armed and returns how many runs had an allocation fail;
  // that count must be positive for the test to mean anything.
  const std::int64_t failedRuns = SweepAllocationFailures([&](AllocationStep& step) {
    Stack<BSPEdge> pieces;
    for (const BSPEdge& e : in) pieces.Push(e);
    step.Arm();
    JoinAllLineFragments(pieces);
    double length = 0;
    // The pieces lie along x, so their lengths add up to 60 however many were joined.
    for (int k = 0; k < pieces.count; ++k) length += pieces.data[k].to.x - pieces.data[k].from.x;
    EXPECT_EQ(length, 60.0);
    // A run in which no allocation failed must give the same number of pieces as the full join.
    if (!step.Failed()) {
      EXPECT_EQ(pieces.count, whole.count);
    }
  });
  EXPECT_GT(failedRuns, 0);
}

}  // namespace
