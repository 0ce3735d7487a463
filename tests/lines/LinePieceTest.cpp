/*
 * Checks the two line-piece types, EdgeLine and Segment, against worked examples. Both are
 * expected to give the same answers for projection, offset, on-line and inside tests, and for
 * parallel and same-direction tests. It checks that a zero-length piece answers as if there were
 * no line, and that an edge keeps its points and flag word through a BSPEdge round trip and copies
 * in a Stack.
 */
#include <gtest/gtest.h>

#include "bsp/BSPEdge.h"
#include "foundation/stack"
#include "lines/EdgeLine.h"
#include "lines/Segment.h"
#include "tests/support/HostFixture.h"

namespace {

// Builds a homogeneous point with w = 1, as the piece constructors take.
Point4 P(double x, double y, double z) { return Point4::Make(x, y, z, 1.0); }

void ExpectVector(const DVector& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}

TEST(LinePieces, DefaultsAreAZeroPieceAtTheOrigin) {
  const EdgeLine e;
  EXPECT_EQ(e.a.w, 1.0);
  EXPECT_EQ(e.b.w, 1.0);
  EXPECT_EQ(e.id, 0);
  EXPECT_EQ(e.len2, 0.0);
  EXPECT_EQ(e.kind, 0);
  const Segment s;
  ExpectVector(s.p0, 0, 0, 0);
  ExpectVector(s.p1, 0, 0, 0);
  EXPECT_EQ(s.len2, 0.0);
}

// Projection is onto the infinite line, so (5,1,0) lands at (5,0,0) past the end b. The offset is
// the point minus its projection: (1,3,0) − (1,0,0) = (0,3,0).
TEST(LinePieces, ProjectsAndMeasuresOffsetsFromTheInfiniteLine) {
  const EdgeLine e = EdgeLine::FromPoints(P(0, 0, 0), P(2, 0, 0), 0);
  ExpectVector(e.Project({1, 3, 0}), 1, 0, 0);
  ExpectVector(e.Project({5, 1, 0}), 5, 0, 0);  // beyond the piece
  ExpectVector(e.OffsetFromLine({1, 3, 0}), 0, 3, 0);
  EXPECT_TRUE(e.IsOnLine({1, 0.0004, 0}, 0.0005));
  EXPECT_FALSE(e.IsOnLine({1, 0.0004, 0}, 0.0003));
  EXPECT_TRUE(e.IsOnLine({1, 0.0005, 0}, 0.0005));  // inclusive
}

struct InsideCase {
  DVector p;
  double tol;
  bool inside;
};

TEST(LinePieces, InsideMeansStrictlyBetweenTheEndsAndClearOfThem) {
  const EdgeLine e = EdgeLine::FromPoints(P(0, 0, 0), P(2, 0, 0), 0);
  const Segment s = Segment::FromPoints({0, 0, 0}, {2, 0, 0});
  // Each case must give the same answer from EdgeLine and Segment. A point counts only if it is on
  // the line within the tolerance and its parameter lies strictly between the ends.
  const InsideCase cases[] = {
      {{1, 0, 0}, 1e-5, true},
      {{0, 0, 0}, 1e-5, false},
      {{2, 0, 0}, 1e-5, false},
      {{2.5, 0, 0}, 1e-5, false},      // t = 1.25
      {{-0.5, 0, 0}, 1e-5, false},     // t < 0
      {{0.000005, 0, 0}, 1e-5, false}, // an end within the tolerance
      {{0.000005, 0, 0}, 1e-6, false}, // closer than 1e-5 to the first end
      {{1, 0.001, 0}, 1e-5, false},    // off the line
      {{1, 0.000009, 0}, 1e-5, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(e.IsInside(c.p, c.tol), c.inside) << c.p.x << " " << c.p.y << " tol " << c.tol;
    EXPECT_EQ(s.IsInside(c.p, c.tol), c.inside) << c.p.x << " " << c.p.y << " tol " << c.tol;
  }
}

TEST(LinePieces, ADegeneratePieceHasNoLineToMeasureAlong) {
  const EdgeLine d = EdgeLine::FromPoints(P(1, 1, 1), P(1, 1, 1), 0);
  const EdgeLine other = EdgeLine::FromPoints(P(0, 0, 0), P(1, 0, 0), 0);
  // With no direction, the offset is measured from the end a: (3,2,1) − (1,1,1) = (2,1,0). The
  // projection falls back to a itself.
  ExpectVector(d.OffsetFromLine({3, 2, 1}), 2, 1, 0);
  ExpectVector(d.Project({3, 2, 1}), 1, 1, 1);
  EXPECT_FALSE(d.IsInside({1, 1, 1}, 1e-5));
  EXPECT_FALSE(d.IsParallel(other));
  EXPECT_FALSE(other.IsParallel(d));
  EXPECT_FALSE(d.IsSameDirection(d));

  // The line parameter treats a squared length of 1e-16 as degenerate, one just above 1e-15 not.
  const Segment tiny = Segment::FromPoints({0, 0, 0}, {1e-8, 0, 0});
  // A length of 1e-8 gives a squared length of 1e-16, so the projection gives back p0. A length of
  // 3.2e-8 gives 1.024e-15, which still counts as a line, so (1,0,0) projects onto itself.
  ExpectVector(tiny.Project({1, 0, 0}), 0, 0, 0);
  const Segment small = Segment::FromPoints({0, 0, 0}, {3.2e-8, 0, 0});
  ExpectVector(small.Project({1, 0, 0}), 1, 0, 0);
}

struct DirectionCase {
  DVector other;
  bool parallel, same;
};

TEST(LinePieces, ParallelAndSameDirectionBounds) {
  const Segment base = Segment::FromPoints({0, 0, 0}, {1, 0, 0});
  // c is the cosine of the angle to the x axis, for example 1/√1.25 ≈ 0.894. Parallel must accept
  // 0.958 and reject 0.894, and it also accepts antiparallel pieces. Same direction must accept
  // 0.995 and reject 0.958.
  const DirectionCase cases[] = {
      {{-1, 0.01, 0}, true, false},  // antiparallel
      {{1, 0.5, 0}, false, false},   // c ~ 0.894
      {{1, 0.1, 0}, true, true},     // c ~ 0.995
      {{1, 0.3, 0}, true, false},    // c ~ 0.958
      {{0, 0, 0}, false, false},     // no length
  };
  for (const auto& c : cases) {
    const Segment other = Segment::FromPoints({0, 0, 0}, c.other);
    EXPECT_EQ(base.IsParallel(other), c.parallel) << c.other.x << " " << c.other.y;
    EXPECT_EQ(base.IsSameDirection(other), c.same) << c.other.x << " " << c.other.y;
    const EdgeLine e = EdgeLine::FromPoints(P(0, 0, 0), P(1, 0, 0), 0);
    const EdgeLine f = EdgeLine::FromPoints(P(0, 0, 0), P(c.other.x, c.other.y, c.other.z), 0);
    EXPECT_EQ(e.IsParallel(f), c.parallel);
    EXPECT_EQ(e.IsSameDirection(f), c.same);
  }
}

class LinePieceCopies : public HostFixture {};

TEST_F(LinePieceCopies, AnEdgeRoundTripKeepsItsPointsAndFlagWordThroughStackCopies) {
  BSPEdge edge;
  edge.from = Point4::Make(1, 2, 3, 1);
  edge.to = Point4::Make(4, 5, 6, 1);
  edge.flags = EdgeCut;
  edge.beamPlane = Point4::Make(0, 0, 1, 2);
  const EdgeLine piece = EdgeLine::FromBSPEdge(edge);
  EXPECT_EQ(piece.kind, 0);
  // dir is to − from = (3,3,3), so len2 = 9+9+9 = 27.
  ExpectVector(piece.dir, 3, 3, 3);
  EXPECT_DOUBLE_EQ(piece.len2, 27);

  Stack<EdgeLine> pieces;
  // Pushes 20 entries so the Stack must grow. Removing index 1 and copying must keep the real
  // piece at index 0.
  for (int k = 0; k < 20; ++k) pieces.Push(k == 0 ? piece : EdgeLine());
  pieces.RemoveAt(1);
  Stack<EdgeLine> copy(pieces);

  BSPEdge back;
  copy.At(0).ToBSPEdge(back);
  EXPECT_EQ(back.flags, EdgeCut);
  EXPECT_EQ(back.from.z, 3);
  EXPECT_EQ(back.to.x, 4);
  // The beam plane does not survive the round trip: z and w come back 0, not the 1 and 2 set on
  // the source edge.
  EXPECT_EQ(back.beamPlane.z, 0);
  EXPECT_EQ(back.beamPlane.w, 0);

  const LineSegment line{{1, 2, 3}, {4, 5, 6}};
  // Segment must convert to and from LineSegment with both ends unchanged.
  const LineSegment again = Segment::FromLineSegment(line).ToLineSegment();
  ExpectVector(again.a, 1, 2, 3);
  ExpectVector(again.b, 4, 5, 6);
}

}  // namespace
