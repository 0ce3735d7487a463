#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "foundation/stack"
#include "lines/EdgeSet.h"
#include "lines/LineJoiner.h"
#include "lines/SegmentSet.h"
#include "tests/support/HostFixture.h"

// The line sets narrow crowded buckets to the pieces near the one asked about. Reading every
// bucket through instead must give exactly the same pieces in the same order.
namespace {

constexpr std::int32_t kReadAll = std::numeric_limits<std::int32_t>::max();

// Pieces on a few lines, many of them parallel to x (so they crowd one bucket), with shared
// ends, duplicates, reversals and offsets inside and just outside the tolerance.
std::vector<LineSegment> CrowdedLines(unsigned seed, int n, double tol) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  struct Line {
    DVector origin, dir;
  };
  std::vector<Line> lines;
  for (int k = 0; k < 12; ++k) {
    DVector dir = k < 6 ? DVector(1, 0, 0) : Normalize(DVector(unit(random), unit(random), unit(random)));
    lines.push_back({DVector(10 * unit(random), 10 * unit(random), 10 * unit(random)), dir});
  }
  std::vector<LineSegment> pieces;
  for (int k = 0; k < n; ++k) {
    const Line& l = lines[random() % lines.size()];
    const double t0 = 0.5 * static_cast<int>(random() % 20), t1 = t0 + 0.5 * (1 + random() % 6);
    const double off = (random() % 4 == 0) ? tol * (random() % 2 ? 0.3 : 1.7) : 0.0;
    DVector a(l.origin.x + t0 * l.dir.x, l.origin.y + t0 * l.dir.y + off, l.origin.z + t0 * l.dir.z);
    DVector b(l.origin.x + t1 * l.dir.x, l.origin.y + t1 * l.dir.y + off, l.origin.z + t1 * l.dir.z);
    if (random() % 2) std::swap(a, b);
    pieces.push_back({a, b});
  }
  return pieces;
}

void ExpectSameLines(const Stack<LineSegment>& a, const Stack<LineSegment>& b) {
  ASSERT_EQ(a.count, b.count);
  for (int k = 0; k < a.count; ++k) {
    EXPECT_EQ(a.data[k].a.x, b.data[k].a.x) << k;
    EXPECT_EQ(a.data[k].a.y, b.data[k].a.y) << k;
    EXPECT_EQ(a.data[k].a.z, b.data[k].a.z) << k;
    EXPECT_EQ(a.data[k].b.x, b.data[k].b.x) << k;
    EXPECT_EQ(a.data[k].b.y, b.data[k].b.y) << k;
    EXPECT_EQ(a.data[k].b.z, b.data[k].b.z) << k;
  }
}

class NarrowedQueryTest : public HostFixture {
 protected:
  static Stack<LineSegment> EdgeResult(const std::vector<LineSegment>& in, std::int32_t mode,
                                       double tol, std::int32_t readThrough, Stack<int>& ids) {
    EdgeSet set;
    set.mode = mode;
    set.tolerance = tol;
    set.index.SetReadThrough(readThrough);
    for (size_t k = 0; k < in.size(); ++k) {
      BSPEdge e;
      e.from = Point4::Make(in[k].a.x, in[k].a.y, in[k].a.z, 1);
      e.to = Point4::Make(in[k].b.x, in[k].b.y, in[k].b.z, 1);
      e.flags = static_cast<std::uint32_t>(k);
      set.Add(EdgeLine::FromBSPEdge(e));
    }
    set.ResolveOverlaps();
    Stack<BSPEdge> out;
    set.ExportLines(out);
    Stack<LineSegment> lines;
    for (int k = 0; k < out.count; ++k) {
      lines.Push(out.data[k].ToLineSegment());
      ids.Push(static_cast<int>(out.data[k].flags));
    }
    return lines;
  }
  static Stack<LineSegment> SegmentResult(const std::vector<LineSegment>& in, std::int32_t mode,
                                          double tol, std::int32_t readThrough) {
    SegmentSet set;
    set.mode = mode;
    set.tolerance = tol;
    set.index.SetReadThrough(readThrough);
    for (const LineSegment& s : in) set.Add(Segment::FromLineSegment(s));
    set.ResolveOverlaps();
    Stack<LineSegment> out;
    set.ExportLineSegments(out);
    return out;
  }
  static Stack<LineSegment> Subtracted(const std::vector<LineSegment>& setPieces,
                                       const std::vector<LineSegment>& q, double tol,
                                       std::int32_t readThrough) {
    SegmentSet set;
    set.tolerance = tol;
    set.index.SetReadThrough(readThrough);
    for (const LineSegment& s : setPieces) set.Add(Segment::FromLineSegment(s));
    Stack<LineSegment> lines;
    for (const LineSegment& s : q) lines.Push(s);
    set.SubtractFrom(lines);
    return lines;
  }
};

TEST_F(NarrowedQueryTest, EdgeSetGivesThePiecesOfAFullRead) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (std::int32_t mode : {EdgeSet::kCancel, EdgeSet::kMerge}) {
      const auto in = CrowdedLines(seed, 300, 1e-5);
      Stack<int> narrowIds, fullIds;
      const Stack<LineSegment> narrow = EdgeResult(in, mode, 1e-5, TrackedBuckets::kReadThrough, narrowIds);
      const Stack<LineSegment> full = EdgeResult(in, mode, 1e-5, kReadAll, fullIds);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
      ExpectSameLines(narrow, full);
      for (int k = 0; k < narrowIds.count && k < fullIds.count; ++k)
        EXPECT_EQ(narrowIds.data[k], fullIds.data[k]);
      EXPECT_LT(narrow.count, 300);  // the scene does overlap
    }
  }
}

TEST_F(NarrowedQueryTest, SegmentSetGivesThePiecesOfAFullRead) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (double tol : {1e-5, 0.001, 0.2}) {
      for (std::int32_t mode : {SegmentSet::kCancel, SegmentSet::kMerge}) {
        const auto in = CrowdedLines(seed, 300, tol);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol << " mode " << mode);
        ExpectSameLines(SegmentResult(in, mode, tol, TrackedBuckets::kReadThrough),
                        SegmentResult(in, mode, tol, kReadAll));
      }
    }
  }
}

TEST_F(NarrowedQueryTest, SubtractionGivesThePiecesOfAFullRead) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (double tol : {1e-5, 0.0005, 0.2}) {
      const auto setPieces = CrowdedLines(seed, 150, tol);
      const auto q = CrowdedLines(seed + 100, 300, tol);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      const Stack<LineSegment> narrow = Subtracted(setPieces, q, tol, TrackedBuckets::kReadThrough);
      ExpectSameLines(narrow, Subtracted(setPieces, q, tol, kReadAll));
    }
  }
}

// Pieces with ends that are not finite, or absurdly far out, take part in nothing and harm
// nothing: the sets and the joiner still resolve the ordinary pieces around them.
TEST_F(NarrowedQueryTest, PiecesOutsideTheFiniteRangeDisturbNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<LineSegment> in = CrowdedLines(9, 200, 1e-5);
  const std::vector<LineSegment> bad = {
      {{nan, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {inf, 0, 0}}, {{-inf, 1, 1}, {inf, 1, 1}},
      {{1e300, 0, 0}, {-1e300, 0, 0}}, {{1e300, 1e300, 1e300}, {1e300, 1e300, 1.0000001e300}}};
  for (size_t k = 0; k < bad.size(); ++k) in.insert(in.begin() + 37 * k, bad[k]);
  for (std::int32_t mode : {SegmentSet::kCancel, SegmentSet::kMerge}) {
    Stack<int> ids;
    const Stack<LineSegment> edges = EdgeResult(in, mode, 1e-5, TrackedBuckets::kReadThrough, ids);
    EXPECT_GT(edges.count, 0);
    const Stack<LineSegment> segments = SegmentResult(in, mode, 1e-5, TrackedBuckets::kReadThrough);
    EXPECT_GT(segments.count, 0);
  }
  const Stack<LineSegment> left = Subtracted(in, in, 1e-5, TrackedBuckets::kReadThrough);
  EXPECT_LT(left.count, static_cast<int>(in.size()));

  Stack<BSPEdge> pieces;
  for (const LineSegment& s : in) {
    BSPEdge e;
    e.from = Point4::Make(s.a.x, s.a.y, s.a.z, 1);
    e.to = Point4::Make(s.b.x, s.b.y, s.b.z, 1);
    pieces.Push(e);
  }
  Stack<Point4> fixed;
  for (int k = 0; k < 40; ++k) fixed.Push(Point4::Make(k % 2 ? nan : 1e300, 0, 0, 1));
  JoinLineFragments(pieces, fixed);
  EXPECT_GT(pieces.count, 0);
  EXPECT_LE(pieces.count, static_cast<int>(in.size()));
}

}  // namespace
