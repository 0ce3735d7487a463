#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bsp/ObjNetz.h"
#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

Point4 P(double x, double y, double z) { return Point4::Make(x, y, z, 1); }

// Two triangles over the unit square sharing the diagonal (0,0)-(1,1): polygon 0 is (0, 1, 2),
// polygon 1 is (0, 2, 3); points 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1).
const char* kPair = R"({"type": "polygon", "name": "Pair",
  "points": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]], "polygons": [[0,1,2],[0,2,3]]})";

const std::vector<Point4> kPairPoints = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};

BSPEdge Piece(const Point4& from, const Point4& to, std::uint32_t flags) {
  BSPEdge e;
  e.from = from;
  e.to = to;
  e.flags = flags;
  return e;
}

// The source pieces of a triangle's edges, all hard.
Stack<BSPEdge> TriangleEdges(const Point4& a, const Point4& b, const Point4& c, std::uint32_t flags) {
  Stack<BSPEdge> s;
  s.Push(Piece(a, b, flags));
  s.Push(Piece(b, c, flags));
  s.Push(Piece(c, a, flags));
  return s;
}

Stack<Point4> Points(const std::vector<Point4>& v) {
  Stack<Point4> s;
  for (const Point4& p : v) s.Push(p);
  return s;
}

double TotalLength(const Stack<LineSegment>& lines) {
  double sum = 0;
  for (std::int32_t i = 0; i < lines.count; ++i) {
    const LineSegment& s = lines.data[i];
    sum += std::sqrt((s.b.x - s.a.x) * (s.b.x - s.a.x) + (s.b.y - s.a.y) * (s.b.y - s.a.y) +
                     (s.b.z - s.a.z) * (s.b.z - s.a.z));
  }
  return sum;
}

// Length of the collected lines that lie on the diagonal x == y.
double DiagonalLength(const Stack<LineSegment>& lines) {
  Stack<LineSegment> on;
  for (std::int32_t i = 0; i < lines.count; ++i) {
    const LineSegment& s = lines.data[i];
    if (std::fabs(s.a.x - s.a.y) < 1e-9 && std::fabs(s.b.x - s.b.y) < 1e-9) on.Push(s);
  }
  return TotalLength(on);
}

RGBA Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RGBA c;
  c.r = r;
  c.g = g;
  c.b = b;
  return c;
}

class ObjNetzTest : public HostFixture {
 protected:
  // Builds the net of the triangle pair with the given pieces per polygon and polygon colours.
  void BuildPair(const Stack<Stack<BSPEdge>>& pieces, RGBA c0, RGBA c1) {
    scene_ = std::make_unique<TestScene>(SceneText(kPair));
    polygons_[0].index = 0;
    polygons_[0].colour = c0;
    polygons_[1].index = 1;
    polygons_[1].colour = c1;
    Stack<BSPPolygon*> list;
    list.Push(&polygons_[0]);
    list.Push(&polygons_[1]);
    net_.Build(scene_->Object("Pair"), list, Points(kPairPoints), pieces);
  }

  std::unique_ptr<TestScene> scene_;
  BSPPolygon polygons_[2];
  ObjNetz net_;
};

const Point4 A = P(0, 0, 0), B = P(1, 0, 0), C = P(1, 1, 0), D = P(0, 1, 0);
const Point4 Mid = P(0.5, 0.5, 0);

TEST_F(ObjNetzTest, BuildLinksTheFacesAcrossTheSharedEdge) {
  Stack<Stack<BSPEdge>> pieces;
  BuildPair(pieces, Colour(1, 2, 3), Colour(4, 5, 6));
  ASSERT_EQ(net_.faces.count, 2);
  const NetFace& f0 = net_.faces.data[0];
  const NetFace& f1 = net_.faces.data[1];
  EXPECT_EQ(f0.edgeCount, 3);
  // Polygon 0's edge 2 runs (2, 0), polygon 1's edge 0 runs (0, 2).
  EXPECT_EQ(f0.neighbour[2], &f1);
  EXPECT_EQ(f1.neighbour[0], &f0);
  EXPECT_EQ(f0.neighbour[0], nullptr);
  EXPECT_EQ(f1.FindNeighbourSlot(&f0), 0);
  EXPECT_EQ(f0.FindNeighbourSlot(&f1), 2);
  EXPECT_EQ(f0.colour.r, 1);
  EXPECT_EQ(f1.colour.r, 4);
}

// A shared hard edge comes out once whatever part of it the lower face sees, and each outer edge
// once: total length 4 outer + sqrt(2) diagonal.
struct SharedEdgeCase {
  const char* name;
  Point4 lowerFrom, lowerTo;  // polygon 0's visible stretch of the diagonal
  Point4 upperFrom, upperTo;  // polygon 1's
  double diagonal;
};

void PrintTo(const SharedEdgeCase& c, std::ostream* os) { *os << c.name; }

class ObjNetzSharedEdge : public ObjNetzTest, public ::testing::WithParamInterface<SharedEdgeCase> {};

TEST_P(ObjNetzSharedEdge, HardLinesDrawTheSharedEdgeOnce) {
  const SharedEdgeCase& c = GetParam();
  const std::uint32_t hard = EdgeSource | EdgeHard;
  Stack<Stack<BSPEdge>> pieces;
  Stack<BSPEdge> p0, p1;
  p0.Push(Piece(A, B, hard));
  p0.Push(Piece(B, C, hard));
  p0.Push(Piece(c.lowerFrom, c.lowerTo, hard));
  p1.Push(Piece(c.upperFrom, c.upperTo, hard));
  p1.Push(Piece(C, D, hard));
  p1.Push(Piece(D, A, hard));
  pieces.Push(p0);
  pieces.Push(p1);
  BuildPair(pieces, RGBA(), RGBA());
  Stack<LineSegment> out;
  net_.CollectHardLines(out);
  EXPECT_NEAR(DiagonalLength(out), c.diagonal, 1e-9);
  EXPECT_NEAR(TotalLength(out), 4.0 + c.diagonal, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjNetzSharedEdge,
    ::testing::Values(SharedEdgeCase{"BothSeeAll", C, A, A, C, std::sqrt(2.0)},
                      SharedEdgeCase{"LowerSeesHalf", Mid, A, A, C, std::sqrt(2.0)},
                      SharedEdgeCase{"UpperSeesHalf", C, A, A, Mid, std::sqrt(2.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjNetzTest, HardLinesSkipPiecesWithoutTheHardFlag) {
  Stack<Stack<BSPEdge>> pieces;
  pieces.Push(TriangleEdges(A, B, C, EdgeSource));
  pieces.Push(TriangleEdges(A, C, D, EdgeSource | EdgeHard));
  BuildPair(pieces, RGBA(), RGBA());
  Stack<LineSegment> out;
  net_.CollectHardLines(out);
  EXPECT_NEAR(TotalLength(out), 2.0 + std::sqrt(2.0), 1e-9);
}

// Same-coloured neighbours hide their border both ways; different colours show it from both.
struct ColourCase {
  const char* name;
  RGBA c0, c1;
  double diagonal;
  std::int32_t groups;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ObjNetzColour : public ObjNetzTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ObjNetzColour, LinesByColourHideBordersBetweenEqualColours) {
  const ColourCase& c = GetParam();
  Stack<Stack<BSPEdge>> pieces;
  pieces.Push(TriangleEdges(A, B, C, EdgeSource));
  pieces.Push(TriangleEdges(A, C, D, EdgeSource));
  BuildPair(pieces, c.c0, c.c1);
  Stack<ColorLineGroup> groups;
  net_.CollectLinesByColor(groups);
  ASSERT_EQ(groups.count, c.groups);
  Stack<LineSegment> all;
  for (std::int32_t g = 0; g < groups.count; ++g) all.Append(groups.data[g].lines);
  EXPECT_NEAR(DiagonalLength(all), c.diagonal, 1e-9);
  EXPECT_NEAR(TotalLength(all), 4.0 + c.diagonal, 1e-9);
  EXPECT_EQ(groups.data[0].colour.r, c.c0.r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjNetzColour,
    ::testing::Values(ColourCase{"Equal", Colour(9, 9, 9), Colour(9, 9, 9), 0.0, 1},
                      ColourCase{"Different", Colour(9, 0, 0), Colour(0, 0, 9),
                                 2 * std::sqrt(2.0), 2},
                      ColourCase{"AlphaOnlyDiffers", Colour(9, 9, 9),
                                 [] { RGBA x = Colour(9, 9, 9); x.a = 7; return x; }(),
                                 2 * std::sqrt(2.0), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjNetzTest, GroupsFollowTheOrderColoursWereFirstMet) {
  // Three separate triangles coloured red, blue, red.
  TestScene scene(SceneText(R"({"type": "polygon", "name": "Three",
    "points": [[0,0,0],[1,0,0],[0,1,0],[5,0,0],[6,0,0],[5,1,0],[9,0,0],[10,0,0],[9,1,0]],
    "polygons": [[0,1,2],[3,4,5],[6,7,8]]})"));
  const std::vector<Point4> pts = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(5, 0, 0), P(6, 0, 0),
                                   P(5, 1, 0), P(9, 0, 0), P(10, 0, 0), P(9, 1, 0)};
  BSPPolygon polys[3];
  const RGBA colours[3] = {Colour(255, 0, 0), Colour(0, 0, 255), Colour(255, 0, 0)};
  Stack<BSPPolygon*> list;
  Stack<Stack<BSPEdge>> pieces;
  for (int i = 0; i < 3; ++i) {
    polys[i].index = i;
    polys[i].colour = colours[i];
    list.Push(&polys[i]);
    pieces.Push(TriangleEdges(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2], EdgeSource));
  }
  ObjNetz net;
  net.Build(scene.Object("Three"), list, Points(pts), pieces);
  Stack<ColorLineGroup> groups;
  net.CollectLinesByColor(groups);
  ASSERT_EQ(groups.count, 2);
  EXPECT_EQ(groups.data[0].colour.r, 255);
  EXPECT_EQ(groups.data[0].lines.count, 6);
  EXPECT_EQ(groups.data[1].colour.b, 255);
  EXPECT_EQ(groups.data[1].lines.count, 3);
  EXPECT_EQ(groups.data[0].lines.data[3].a.x, 9.0);  // the second red face's lines come after
}

TEST_F(ObjNetzTest, PiecesAreFiledByFlagAndPosition) {
  Stack<Stack<BSPEdge>> pieces;
  Stack<BSPEdge> p0;
  p0.Push(Piece(P(0.2, 0, 0), P(0.7, 0, 0), EdgeSource | EdgeHard));   // on edge 0 (a-b)
  p0.Push(Piece(P(0.2, 0.001, 0), P(0.7, 0.001, 0), EdgeSource));      // 0.001 off: dropped
  p0.Push(Piece(P(0.6, 0.1, 0), P(0.9, 0.1, 0), EdgeCut));             // not a source piece
  p0.Push(Piece(P(0.2, 0.2, 0), P(0.8, 0.8, 0), EdgeSource));          // on the diagonal, edge 2
  pieces.Push(p0);
  BuildPair(pieces, RGBA(), RGBA());
  const NetFace& f0 = net_.faces.data[0];
  EXPECT_EQ(f0.CountFiled(0), 1);
  EXPECT_EQ(f0.CountFiled(1), 0);
  EXPECT_EQ(f0.CountFiled(2), 1);
  EXPECT_EQ(f0.CountFiled(NetFace::kInner), 1);
  Stack<LineSegment> inner;
  net_.CollectInnerLines(inner);
  ASSERT_EQ(inner.count, 1);
  EXPECT_EQ(inner.data[0].a.x, 0.6);
}

// A cut seen edge-on (the frame's edge, or the outline of what lies in front) bounds the face's
// visible area but is none of its lines: the fill's border holds it in the pieces' order, the
// lines leave it out.
TEST_F(ObjNetzTest, CutsSeenEdgeOnBoundTheAreaButAreNoLines) {
  Stack<Stack<BSPEdge>> pieces;
  Stack<BSPEdge> p0;
  p0.Push(Piece(P(0.6, 0.1, 0), P(0.9, 0.1, 0), EdgeCut));                // where faces cross
  p0.Push(Piece(P(0.5, 0.2, 0), P(0.9, 0.2, 0), EdgeCut | EdgeViewCut));  // seen edge-on
  p0.Push(Piece(P(0, 0, 0), P(1, 0, 0), EdgeSource | EdgeHard));
  pieces.Push(p0);
  BuildPair(pieces, RGBA(), RGBA());
  EXPECT_EQ(net_.faces.data[0].CountFiled(NetFace::kInner), 1);
  EXPECT_EQ(net_.faces.data[0].CountFiled(NetFace::kBoundary), 1);

  Stack<LineSegment> inner;
  net_.CollectInnerLines(inner);
  ASSERT_EQ(inner.count, 1);
  EXPECT_EQ(inner.data[0].a.y, 0.1);

  Stack<ColorLineGroup> lines, areas;
  net_.CollectLinesByColor(lines);
  net_.CollectAreasByColor(areas);
  ASSERT_EQ(lines.count, 1);
  ASSERT_EQ(areas.count, 1);
  const double linesY[] = {0.1, 0.0};
  ASSERT_EQ(lines.data[0].lines.count, 2);
  ASSERT_EQ(areas.data[0].lines.count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines.data[0].lines.data[i].a.y, linesY[i]);
    EXPECT_EQ(areas.data[0].lines.data[i].a.y, linesY[i]);
  }
  const double areaY[] = {0.1, 0.2, 0.0};
  ASSERT_EQ(areas.data[0].area.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(areas.data[0].area.data[i].a.y, areaY[i]);
  ASSERT_EQ(areas.data[0].boundary.count, 1);
  EXPECT_EQ(areas.data[0].boundary.data[0].a.y, 0.2);
  EXPECT_EQ(lines.data[0].area.count + lines.data[0].boundary.count, 0);
}

TEST_F(ObjNetzTest, ADegenerateQuadFilesOnlyItsInnerPieces) {
  TestScene scene(SceneText(R"({"type": "polygon", "name": "Flat",
    "points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[0,0,1,2]]})"));
  Stack<Stack<BSPEdge>> pieces;
  Stack<BSPEdge> p0;
  p0.Push(Piece(A, B, EdgeSource | EdgeHard));
  p0.Push(Piece(P(0.5, 0.2, 0), P(0.6, 0.2, 0), 0));
  pieces.Push(p0);
  ObjNetz net;
  net.Build(scene.Object("Flat"), Stack<BSPPolygon*>(), Points({A, B, C}), pieces);
  ASSERT_EQ(net.faces.count, 1);
  EXPECT_EQ(net.faces.data[0].edgeCount, 0);
  EXPECT_EQ(net.faces.data[0].CountFiled(NetFace::kInner), 1);
  Stack<LineSegment> hard;
  net.CollectHardLines(hard);
  EXPECT_EQ(hard.count, 0);
}

// Two slivers of a fine fan, (C, Q, P) and (C, R, Q), whose rim corners lie closer together on
// every axis than the tolerance of the filing: each piece lies within it of two or three edges of
// its face. Each piece belongs to the edge it lies on exactly, so the shared spoke C-Q is drawn
// once; taking the last edge within the tolerance filed every piece of face 0 under C-P, which
// has no neighbour, and drew the spoke twice.
TEST_F(ObjNetzTest, APieceOfASliverIsFiledUnderTheEdgeItLiesOn) {
  TestScene scene(SceneText(R"({"type": "polygon", "name": "Slivers",
    "points": [[0,0,0],[1,0,0],[1,0.00004,0],[1,0.00008,0]], "polygons": [[0,2,1],[0,3,2]]})"));
  const Point4 c = P(0, 0, 0), p = P(1, 0, 0), q = P(1, 0.00004, 0), r = P(1, 0.00008, 0);
  const std::uint32_t hard = EdgeSource | EdgeHard;
  Stack<Stack<BSPEdge>> pieces;
  pieces.Push(TriangleEdges(c, q, p, hard));
  pieces.Push(TriangleEdges(c, r, q, hard));
  BSPPolygon polygons[2];
  polygons[0].index = 0;
  polygons[1].index = 1;
  Stack<BSPPolygon*> list;
  list.Push(&polygons[0]);
  list.Push(&polygons[1]);
  ObjNetz net;
  net.Build(scene.Object("Slivers"), list, Points({c, p, q, r}), pieces);
  ASSERT_EQ(net.faces.count, 2);
  for (const NetFace& face : {net.faces.data[0], net.faces.data[1]})
    for (std::int32_t k = 0; k < 3; ++k) EXPECT_EQ(face.CountFiled(k), 1) << "edge " << k;
  Stack<LineSegment> hard_lines;
  net.CollectHardLines(hard_lines);
  // The spokes C-P, C-Q and C-R once each, and the two rim pieces.
  EXPECT_EQ(hard_lines.count, 5);
}

TEST_F(ObjNetzTest, CreaseLinesFollowTheSharedEdgeRuleOnCreasePieces) {
  const std::uint32_t crease = EdgeSource | EdgeCrease;
  Stack<Stack<BSPEdge>> pieces;
  Stack<BSPEdge> p0, p1;
  p0.Push(Piece(C, A, crease));
  p0.Push(Piece(A, B, EdgeSource | EdgeHard));  // hard but no crease: not a crease line
  p1.Push(Piece(A, C, crease));
  pieces.Push(p0);
  pieces.Push(p1);
  BuildPair(pieces, RGBA(), RGBA());
  Stack<LineSegment> out;
  net_.CollectCreaseLines(out);
  EXPECT_NEAR(TotalLength(out), std::sqrt(2.0), 1e-9);
}

TEST_F(ObjNetzTest, PiecesAndColoursBeyondTheFacesAreIgnored) {
  Stack<Stack<BSPEdge>> pieces;
  pieces.SetCount(5);
  pieces.data[4].Push(Piece(A, B, EdgeSource | EdgeHard));
  scene_ = std::make_unique<TestScene>(SceneText(kPair));
  BSPPolygon stray;
  stray.index = 7;
  Stack<BSPPolygon*> list;
  list.Push(&stray);
  net_.Build(scene_->Object("Pair"), list, Points(kPairPoints), pieces);
  Stack<LineSegment> out;
  net_.CollectHardLines(out);
  EXPECT_EQ(out.count, 0);
  EXPECT_TRUE(Console().empty());
}

// Without memory the net reports both failures and stays empty, so nothing is drawn twice or
// read from faces that were never made.
TEST_F(ObjNetzTest, WithoutMemoryTheNetReportsAndStaysEmpty) {
  scene_ = std::make_unique<TestScene>(SceneText(kPair));
  const Stack<Point4> points = Points(kPairPoints);
  const std::int64_t live = hostapp::LiveAllocations();
  hostapp::FailAllAllocations();
  ObjNetz net;
  net.Build(scene_->Object("Pair"), Stack<BSPPolygon*>(), points, Stack<Stack<BSPEdge>>());
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(net.faces.count, 0);
  EXPECT_TRUE(IsOutOfMemory());
  EXPECT_EQ(hostapp::LiveAllocations(), live);
  const std::vector<std::string> expected = {"NO MEMORY: ObjNetz 23", "NO MEMORY: stack 237",
                                             "NO MEMORY: ObjNetz 27"};
  EXPECT_EQ(Console(), expected);
}

}  // namespace
