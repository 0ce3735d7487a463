#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bsp/BSPNodePool.h"
#include "bsp/BSPPolySort.h"
#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/bsp/BeamTreeFixture.h"

namespace beamtree {
namespace {

// The first polygon: the square of side 2 at depth 5, straight ahead.
std::vector<Point4> First() { return Rect(-1, -1, 1, 1, 5); }

// Lies in the first square's beam plane through its edge at x = 1 (the plane x = z / 5), and
// inside its other beam planes: seen edge-on.
std::vector<Point4> EdgeOn() {
  return {P(1.5, -0.5, 7.5), P(2, -0.5, 10), P(2, 0.5, 10), P(1.5, 0.5, 7.5)};
}

struct FirstPassCase {
  const char* name;
  std::vector<Point4> second;
  bool secondMarked;    // and the first's source is its occluder
  bool firstMarked;     // and the second's source is its occluder
  int nodes;
  bool rootEntered;     // some of the second came inside every beam plane of the root
};

class FirstPass : public BeamTreeTest, public ::testing::WithParamInterface<FirstPassCase> {};

TEST_P(FirstPass, MarksWhatMayBeHiddenAndRecordsByWhat) {
  const FirstPassCase& c = GetParam();
  BSPPolyObj* object = Object(0);
  BSPPolygon& a = Listed(First(), object, 0);
  BSPPolygon& b = Listed(c.second, object, 1);
  BSPTree tree;
  Stack<BSPPending> pending;

  BSPPolygon copyA = CopyOf(a);
  tree.Insert(copyA, &view, &pending, 0);
  ASSERT_NE(tree.node, nullptr);  // the first polygon becomes the root and marks nothing
  EXPECT_EQ(tree.node->planeCount, 4);
  EXPECT_FALSE(Marked(a));
  EXPECT_EQ(a.occluders.count, 0);

  BSPPolygon copyB = CopyOf(b);
  tree.Insert(copyB, &view, &pending, 0);
  DrainPending(pending, &view, nullptr);
  EXPECT_EQ(Marked(b), c.secondMarked);
  EXPECT_EQ(Lists(b, &a), c.secondMarked);
  EXPECT_EQ(Marked(a), c.firstMarked);
  EXPECT_EQ(Lists(a, &b), c.firstMarked);
  EXPECT_EQ(CountNodes(tree), c.nodes);
  EXPECT_EQ(a.occluders.count + b.occluders.count, c.firstMarked + c.secondMarked);
  EXPECT_EQ(tree.node->Entered(), c.rootEntered);
  EXPECT_EQ(tree.node->Face().source, &a);  // the flag leaves the tail's address as it was
}

INSTANTIATE_TEST_SUITE_P(
    SecondPolygon, FirstPass,
    ::testing::Values(
        FirstPassCase{"BehindInsideTheBeam", Rect(-0.5, -0.5, 0.5, 0.5, 10), true, false, 1, true},
        FirstPassCase{"InFrontInsideTheBeam", Rect(-0.2, -0.2, 0.2, 0.2, 3), false, true, 2, true},
        FirstPassCase{"OutsideEveryBeam", Rect(3, -1, 4, 1, 5), false, false, 2, false},
        FirstPassCase{"PartlyBehind", Rect(0, -0.5, 4, 0.5, 10), true, false, 2, true},
        FirstPassCase{"PartlyInFront", Rect(0, -0.2, 2, 0.2, 3), false, true, 3, true},
        FirstPassCase{"CoplanarOverlapping", Rect(0.5, -0.5, 1.5, 0.5, 5), true, true, 3, true},
        FirstPassCase{"SeenEdgeOn", EdgeOn(), true, false, 1, false}),
    [](const ::testing::TestParamInfo<FirstPassCase>& info) { return info.param.name; });

// The second pass of one polygon c against occluders: what of c stays visible.
struct SecondPassCase {
  const char* name;
  std::vector<Point4> occluder;
  int occluderObject, occluderIndex;
  std::vector<Point4> c;
  int cObject, cIndex;
  double visibleArea;
};

class SecondPass : public BeamTreeTest, public ::testing::WithParamInterface<SecondPassCase> {};

TEST_P(SecondPass, KeepsThePiecesNoOccluderHides) {
  const SecondPassCase& t = GetParam();
  BSPPolyObj* objects[2] = {Object(0), Object(1)};
  BSPPolygon& c = Listed(t.c, objects[t.cObject], t.cIndex);
  if (!t.occluder.empty())
    c.AddOccluder(&Listed(t.occluder, objects[t.occluderObject], t.occluderIndex));
  BSPPolygon clipped = CopyOf(c);
  Stack<BSPPolygon> out;
  c.RenderWithOccluders(clipped, &view, out);
  EXPECT_NEAR(TotalArea(out), t.visibleArea, 1e-9);
  for (int k = 0; k < out.count; ++k) {
    EXPECT_EQ(out.data[k].owner, c.owner);
    EXPECT_EQ(out.data[k].index, c.index);
  }
  EXPECT_TRUE(Console().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondPass,
    ::testing::Values(
        SecondPassCase{"NoOccluders", {}, 0, 0, First(), 0, 0, 4},
        SecondPassCase{"WhollyBehind", First(), 0, 0, Rect(-0.5, -0.5, 0.5, 0.5, 10), 0, 1, 0},
        SecondPassCase{"PartlyBehind", First(), 0, 0, Rect(0, -0.5, 4, 0.5, 10), 0, 1, 2},
        SecondPassCase{"InFront", First(), 0, 0, Rect(-0.2, -0.2, 0.2, 0.2, 3), 0, 1, 0.16},
        SecondPassCase{"SeenEdgeOn", First(), 0, 0, EdgeOn(), 0, 1, std::sqrt(6.5)},
        // Of two coplanar overlapping polygons the lower (object, polygon) index keeps the overlap.
        SecondPassCase{"CoplanarBehindALowerIndex", First(), 0, 1, Rect(0.5, -0.5, 1.5, 0.5, 5),
                       0, 2, 0.5},
        SecondPassCase{"CoplanarBeforeAHigherIndex", First(), 0, 3,
                       Rect(0.5, -0.5, 1.5, 0.5, 5), 0, 2, 1},
        SecondPassCase{"CoplanarInAnEarlierObject", First(), 1, 0, Rect(0.5, -0.5, 1.5, 0.5, 5),
                       0, 5, 1}),
    [](const ::testing::TestParamInfo<SecondPassCase>& info) { return info.param.name; });

TEST_F(BeamTreeTest, AddOccluderKeepsEachPolygonOnce) {
  BSPPolygon p, q, r;
  p.AddOccluder(&q);
  p.AddOccluder(&r);
  p.AddOccluder(&q);
  p.AddOccluder(nullptr);
  ASSERT_EQ(p.occluders.count, 2);
  EXPECT_EQ(p.occluders.data[0], &q);
  EXPECT_EQ(p.occluders.data[1], &r);
}

TEST_F(BeamTreeTest, PolySortPutsTheLargestKeyFirst) {
  EXPECT_EQ(BSPPolySort::Compare(BSPSortEntry{nullptr, 1}, BSPSortEntry{nullptr, 2}), 1);
  EXPECT_EQ(BSPPolySort::Compare(BSPSortEntry{nullptr, 2}, BSPSortEntry{nullptr, 1}), -1);
  EXPECT_EQ(BSPPolySort::Compare(BSPSortEntry{nullptr, 2}, BSPSortEntry{nullptr, 2}), 0);
  std::vector<BSPSortEntry> entries;
  for (float key : {3.f, 9.f, 1.f, 9.f, 4.f, 0.f}) entries.push_back(BSPSortEntry{nullptr, key});
  BSPPolySort().Sort(entries.data(), static_cast<int>(entries.size()));
  for (size_t k = 1; k < entries.size(); ++k) EXPECT_GE(entries[k - 1].key, entries[k].key);
}

// Squares nested inside one another's beams, each nearer than the one before: every insertion
// goes down the front links of all the earlier ones.
class NestedChain : public BeamTreeTest {
 protected:
  BSPPolygon Square(int k) {
    const double z = 1000 - 5.0 * k, half = 0.5 * std::pow(0.995, k) * z;
    return Facing(Rect(-half, -half, half, half, z), nullptr, k);
  }
  void Grow(BSPTree& tree, int n) {
    for (int k = 0; k < n; ++k) {
      BSPPolygon p = Square(k);
      tree.Insert(p, &view, nullptr, 0);
    }
  }
  static int FrontDepth(const BSPTree& tree) {
    int n = 0;
    for (const BSPNode* node = tree.node; node; node = node->Front().node) ++n;
    return n;
  }
};

// Within one top-level call an insertion at depth 101 (the 102nd node on the way) is deferred
// instead of recursing; at depth 101 an empty place still takes the polygon directly.
TEST_F(NestedChain, AnInsertionBeyondDepth100BecomesAPendingItem) {
  for (const int existing : {101, 102}) {
    BSPTree tree;
    Grow(tree, existing);
    ASSERT_EQ(FrontDepth(tree), existing);
    Stack<BSPPending> pending;
    BSPPolygon p = Square(existing);
    tree.Insert(p, &view, &pending, 0);
    if (existing == 101) {
      EXPECT_EQ(pending.count, 0);
      EXPECT_EQ(FrontDepth(tree), 102);
      continue;
    }
    ASSERT_EQ(pending.count, 1);
    const BSPNode* at = tree.node;
    for (int k = 0; k < 101; ++k) at = at->Front().node;
    EXPECT_EQ(pending.data[0].node, at);
    EXPECT_EQ(pending.data[0].kind, kPendingFirstPass);
    EXPECT_EQ(pending.data[0].polygon.index, existing);
    EXPECT_EQ(FrontDepth(tree), existing);
    DrainPending(pending, &view, nullptr);
    EXPECT_EQ(pending.count, 0);
    EXPECT_EQ(FrontDepth(tree), existing + 1);
  }
}

TEST_F(NestedChain, WithoutAPendingStackAnInsertionRecursesToTheEnd) {
  BSPTree tree;
  Grow(tree, 150);
  EXPECT_EQ(FrontDepth(tree), 150);
}

// In the second pass the deferred piece still reaches the output when it is drained.
TEST_F(NestedChain, ADeferredSecondPassPieceReachesTheOutput) {
  BSPTree tree;
  Grow(tree, 102);
  Stack<BSPPending> pending;
  Stack<BSPPolygon> out;
  BSPPolygon p = Square(102);
  tree.InsertClipped(p, &view, &pending, 0, &out);
  ASSERT_EQ(pending.count, 1);
  EXPECT_EQ(pending.data[0].kind, kPendingSecondPass);
  EXPECT_EQ(out.count, 0);
  DrainPending(pending, &view, &out);
  ASSERT_EQ(out.count, 1);
  EXPECT_NEAR(Area(out.data[0]), Area(p), 1e-9);
}

// A node's bound on its beam planes' offsets holds every |d| (rounded up to a float), and is
// infinite when one plane's normal is longer than a unit normal or a coefficient is not a
// number, so that the walk's inline step never trusts it then. A copy keeps it.
struct OffsetBoundCase {
  const char* name;
  std::vector<Point4> planes;
  double atLeast;  // infinity: the bound must be infinite
};

class OffsetBound : public BeamTreeTest, public ::testing::WithParamInterface<OffsetBoundCase> {};

TEST_P(OffsetBound, HoldsEveryOffsetOfAUnitPlane) {
  const OffsetBoundCase& c = GetParam();
  BSPPolygon p = Facing(First(), nullptr, 0);
  ASSERT_EQ(p.edges.count, 4);
  for (int k = 0; k < 4; ++k) p.edges.data[k].beamPlane = c.planes[k];
  BSPTree tree;
  tree.node = BSPNode::Make(p, nullptr);
  ASSERT_NE(tree.node, nullptr);
  BSPTree copy;
  copy.node = BSPNode::Clone(*tree.node, nullptr);
  ASSERT_NE(copy.node, nullptr);
  for (const BSPNode* node : {tree.node, copy.node}) {
    const double bound = node->offsetBound;
    if (std::isinf(c.atLeast)) {
      EXPECT_TRUE(std::isinf(bound)) << bound;
    } else {
      EXPECT_GE(bound, c.atLeast);
      // The nearest float at or above it, no larger.
      EXPECT_LT(std::nextafter(static_cast<float>(bound), 0.0f), c.atLeast);
    }
  }
}

const double kInfinite = std::numeric_limits<double>::infinity();
const double kRoot = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Planes, OffsetBound,
    ::testing::Values(
        OffsetBoundCase{"UnitPlanes",
                        {Point4::Make(1, 0, 0, 0.1), Point4::Make(0, -1, 0, -3.3),
                         Point4::Make(kRoot, kRoot, 0, 2), Point4::Make(0, 0, 1, 0)},
                        3.3},
        OffsetBoundCase{"ZeroPlaneAmongThem",
                        {ZeroPlane(), Point4::Make(0, 1, 0, 1e-7), ZeroPlane(),
                         Point4::Make(0, 0, -1, -1e-7)},
                        1e-7},
        OffsetBoundCase{"ANormalTooLong",
                        {Point4::Make(1, 0, 0, 0.1), Point4::Make(0, 1.005, 0, 0),
                         Point4::Make(0, 0, 1, 0), Point4::Make(1, 0, 0, 0)},
                        kInfinite},
        OffsetBoundCase{"NotANumber",
                        {Point4::Make(1, 0, 0, 0), Point4::Make(0, 1, 0, 0),
                         Point4::Make(0, std::nan(""), 0, 0), Point4::Make(1, 0, 0, 0)},
                        kInfinite},
        OffsetBoundCase{"AnOffsetBeyondAnyScene",
                        {Point4::Make(1, 0, 0, 1e31), Point4::Make(0, 1, 0, 0),
                         Point4::Make(0, 0, 1, 0), Point4::Make(1, 0, 0, 0)},
                        kInfinite}),
    [](const ::testing::TestParamInfo<OffsetBoundCase>& info) { return info.param.name; });

// A polygon smaller than eps, just outside one of the first square's beam planes (5e-5 from it):
// its sphere is outside the plane, yet every corner lies within eps of it, so the step at that
// plane must mark all its edges with the plane (turned round, as the polygon lies outside), and
// the node it becomes beyond that plane takes the plane for every beam plane.
TEST_F(BeamTreeTest, APolygonWithinEpsJustOutsideABeamPlaneTakesThatPlane) {
  BSPTree tree;
  Stack<BSPPending> pending;
  BSPPolygon first = Facing(First(), nullptr, 0);
  tree.Insert(first, &view, &pending, 0);
  ASSERT_NE(tree.node, nullptr);
  // The plane x = z / 5 through the eye and the edge x = 1, at z = 10 and 5e-5 outside it.
  const double x = 2 + 5e-5 * std::sqrt(1.04), size = 1e-5;
  std::vector<Point4> tiny;
  for (int k = 0; k < 3; ++k) {
    const double t = 2 * M_PI * k / 3;
    tiny.push_back(P(x + size * std::cos(t), size * std::sin(t), 10));
  }
  BSPPolygon p = Facing(tiny, nullptr, 1);
  tree.Insert(p, &view, &pending, 0);
  DrainPending(pending, &view, nullptr);
  const BSPNode* root = tree.node;
  int children = 0;
  for (int e = 0; e < root->planeCount; ++e) {
    const BSPNode* child = root->Planes()[e].outside.node;
    if (!child) continue;
    ++children;
    const BSPBeamPlane& cut = root->Planes()[e];
    ASSERT_EQ(child->planeCount, 3);
    for (int k = 0; k < 3; ++k) {
      const BSPBeamPlane& q = child->Planes()[k];
      EXPECT_TRUE(q.a == -cut.a && q.b == -cut.b && q.c == -cut.c && q.d == -cut.d) << k;
    }
  }
  EXPECT_EQ(children, 1);
  EXPECT_EQ(root->Front().node, nullptr);
}

// A tree far deeper than a small call stack could recurse through, alternating front and
// outside links, is deleted on a thread with 256 KB of stack, without leaking a node. Some of
// its nodes come from pools of their own, the rest from the root's.
TEST_F(BeamTreeTest, DeletingAVeryDeepTreeNeitherRecursesNorLeaks) {
  BSPPolygon p = Facing({P(0, 0, 5)}, nullptr, 0);  // one edge: one beam plane, little memory
  const std::int64_t before = hostapp::LiveAllocations();
  BSPTree tree;
  BSPTree* link = &tree;
  for (int k = 0; k < 50000; ++k) {
    link->node = BSPNode::Make(p, k % 3 ? tree.node->Pool() : nullptr);
    ASSERT_NE(link->node, nullptr);
    ASSERT_EQ(link->node->planeCount, 1);
    link = k % 2 ? &link->node->Front() : &link->node->Planes()[0].outside;
  }
  EXPECT_GT(hostapp::LiveAllocations(), before + 50000 / 3);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  auto clear = [](void* t) -> void* {
    static_cast<BSPTree*>(t)->Clear();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, clear, &tree), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(tree.node, nullptr);
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

// Clearing a link inside a tree deletes that subtree and nothing else; the tree's memory goes
// when its last node does.
TEST_F(BeamTreeTest, ClearingALinkDeletesItsSubtreeOnly) {
  BSPPolygon p = Facing(First(), nullptr, 0);
  const std::int64_t before = hostapp::LiveAllocations();
  BSPTree tree;
  tree.node = BSPNode::Make(p, nullptr);
  ASSERT_NE(tree.node, nullptr);
  BSPNode* root = tree.node;
  root->Front().node = BSPNode::Make(p, root->Pool());
  for (int k = 0; k < 4; ++k) {
    BSPNode* child = BSPNode::Make(p, root->Pool());
    root->Planes()[k].outside.node = child;
    child->Front().node = BSPNode::Make(p, root->Pool());
    child->Planes()[k].outside.node = BSPNode::Make(p, root->Pool());
  }
  ASSERT_EQ(CountNodes(tree), 14);
  root->Planes()[1].outside.Clear();
  EXPECT_EQ(root->Planes()[1].outside.node, nullptr);
  EXPECT_EQ(CountNodes(tree), 11);
  root->Front().Clear();
  EXPECT_EQ(CountNodes(tree), 10);
  EXPECT_GT(hostapp::LiveAllocations(), before);
  tree.Clear();
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

// The nodes of a tree share its few blocks of memory, however many they are, and all of it goes
// with the tree, whether node by node or whole.
TEST_F(NestedChain, ATreeTakesItsNodesFromFewBlocks) {
  for (const bool whole : {false, true}) {
    const std::int64_t before = hostapp::LiveAllocations();
    BSPTree tree;
    Grow(tree, 150);
    ASSERT_EQ(FrontDepth(tree), 150);
    EXPECT_LT(hostapp::LiveAllocations(), before + 20);
    if (whole)
      tree.ClearWhole();
    else
      tree.Clear();
    EXPECT_EQ(tree.node, nullptr) << whole;
    EXPECT_EQ(hostapp::LiveAllocations(), before) << whole;
  }
}

TEST_F(BeamTreeTest, ANodeThatCannotBeAllocatedSetsTheOutOfMemoryFlag) {
  BSPPolygon p = Facing(First(), nullptr, 0);
  BSPTree tree;
  hostapp::FailAllAllocations();
  tree.Insert(p, &view, nullptr, 0);
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(tree.node, nullptr);
  EXPECT_TRUE(IsOutOfMemory());
}

// A node takes its beam planes into its own block when it can. When the host has room for the
// node alone, the node is still made, and keeps no beam planes; the flag is raised.
TEST_F(BeamTreeTest, ANodeWithoutRoomForItsBeamPlanesKeepsNone) {
  BSPPolygon p = Facing(First(), nullptr, 0);
  const std::size_t pool = BSPNodePool::Overhead();
  struct Case {
    std::size_t room;  // bytes the host has left
    int planes;
    bool outOfMemory;
  } cases[] = {
      {pool + BSPNode::BlockSize(4), 4, false},  // node and planes
      {pool + BSPNode::BlockSize(4) - 8, 0, true},   // the node alone
  };
  for (const Case& c : cases) {
    ClearOutOfMemory();
    ClearConsole();
    BSPTree tree;
    hostapp::FailAboveBudget(hostapp::LiveAllocatedBytes() + c.room);
    tree.Insert(p, &view, nullptr, 0);
    hostapp::ResetAllocationFaults();
    ASSERT_NE(tree.node, nullptr) << c.room;
    EXPECT_EQ(tree.node->Face().index, 0);
    EXPECT_EQ(tree.node->planeCount, c.planes) << c.room;
    EXPECT_EQ(IsOutOfMemory(), c.outOfMemory) << c.room;
    EXPECT_EQ(Console(), c.outOfMemory ? std::vector<std::string>{"NO MEMORY: stack 237"}
                                       : std::vector<std::string>{});
    for (int k = 0; k < c.planes; ++k) {
      const Point4& q = p.edges.data[k].beamPlane;
      const BSPBeamPlane& plane = tree.node->Planes()[k];
      EXPECT_TRUE(plane.a == q.x && plane.b == q.y && plane.c == q.z && plane.d == q.w) << k;
    }
  }
}

// Once the first block of a tree's memory is full and the host has no room for another that
// holds a whole node, the next node keeps no beam planes (made from what is left of the block or
// from a block for it alone), and with no room at all it may be lost; the flag is raised when
// either happens.
TEST_F(BeamTreeTest, ANodeBeyondAFullBlockWithoutRoomForAnother) {
  BSPPolygon p = Facing(First(), nullptr, 0);
  struct Case {
    std::size_t room;  // bytes the host has left
    bool mustBeMade;
  } cases[] = {
      {BSPNode::BlockSize(0) + 64, true},
      {0, false},
  };
  for (const Case& c : cases) {
    ClearOutOfMemory();
    ClearConsole();
    BSPTree tree;
    tree.Insert(p, &view, nullptr, 0);
    ASSERT_NE(tree.node, nullptr);
    hostapp::FailAboveBudget(hostapp::LiveAllocatedBytes() + c.room);
    BSPTree* link = &tree.node->Front();
    BSPNode* made = nullptr;
    int whole = 0;
    for (;;) {
      made = BSPNode::Make(p, tree.node->Pool());
      if (!made || made->planeCount == 0) break;
      link->node = made;
      link = &made->Front();
      ++whole;
    }
    hostapp::ResetAllocationFaults();
    EXPECT_GT(whole, 0);  // the first block had room for more than the root
    if (c.mustBeMade) {
      EXPECT_NE(made, nullptr);
    }
    if (made) {
      EXPECT_TRUE(IsOutOfMemory());
      EXPECT_EQ(Console(), std::vector<std::string>{"NO MEMORY: stack 237"});
    }
    link->node = made;
  }
}

}  // namespace
}  // namespace beamtree
