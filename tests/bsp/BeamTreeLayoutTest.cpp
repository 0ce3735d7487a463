#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bsp/BSPTreeLayout.h"
#include "export/OutOfMemory.h"
#include "tests/bsp/BeamTreeFixture.h"
#include "tests/support/AllocationSweep.h"

// Laying a beam tree out anew must give the same tree: every node with the same planes and
// face, the same links filled, in the same places; only where the nodes lie may change, and
// then in depth-first order.
namespace beamtree {
namespace {

// What a walk or a mark can read of one node, and which of its links lead on.
struct NodeRecord {
  std::int32_t planeCount;
  std::vector<double> planes;  // a, b, c, d of each beam plane
  Point4 facePlane;
  const BSPPolyObj* owner;
  const BSPPolygon* source;
  std::int32_t index;
  std::uint32_t links;  // bit k: beam plane k's outside; bit 31: the front
  bool entered;
  const BSPNode* address;

  bool SameNode(const NodeRecord& o) const {
    return planeCount == o.planeCount && planes == o.planes && facePlane.x == o.facePlane.x &&
           facePlane.y == o.facePlane.y && facePlane.z == o.facePlane.z &&
           facePlane.w == o.facePlane.w && owner == o.owner && source == o.source &&
           index == o.index && links == o.links && entered == o.entered;
  }
};

// The nodes depth first: each followed by the subtrees of its planes' outsides in order, then
// of its front.
std::vector<NodeRecord> DepthFirst(const BSPTree& root) {
  std::vector<NodeRecord> records;
  std::vector<const BSPNode*> todo;
  if (root.node) todo.push_back(root.node);
  while (!todo.empty()) {
    const BSPNode* node = todo.back();
    todo.pop_back();
    NodeRecord r{node->planeCount, {}, node->Face().plane, node->Face().owner,
                 node->Face().source, node->Face().index, 0, node->Entered(), node};
    for (int k = 0; k < node->planeCount; ++k) {
      const BSPBeamPlane& plane = node->Planes()[k];
      r.planes.insert(r.planes.end(), {plane.a, plane.b, plane.c, plane.d});
      if (plane.outside.node) r.links |= 1u << k;
    }
    if (node->Front().node) {
      r.links |= 1u << 31;
      todo.push_back(node->Front().node);
    }
    for (int k = node->planeCount - 1; k >= 0; --k)
      if (node->Planes()[k].outside.node) todo.push_back(node->Planes()[k].outside.node);
    records.push_back(r);
  }
  return records;
}

class BeamTreeLayout : public BeamTreeTest {
 protected:
  // A first-pass tree of random overlapping triangles and quads at many depths.
  void Build(BSPTree& root, int polygons, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    BSPPolyObj* owner = Object(0);
    Stack<BSPPolygon> clipped;
    for (int k = 0; k < polygons; ++k) {
      const double z = 6 + 3 * u(random), cx = 4 * u(random), cy = 4 * u(random);
      const double r = 0.3 + 0.8 * std::abs(u(random)), t = u(random) * M_PI;
      const double tiltX = 0.6 * u(random), tiltY = 0.6 * u(random);
      const int n = k % 2 == 0 ? 3 : 4;
      std::vector<Point4> corners;
      for (int j = 0; j < n; ++j) {
        const double a = t + 2 * M_PI * j / n, dx = r * std::cos(a), dy = r * std::sin(a);
        corners.push_back(P(cx + dx, cy + dy, z + tiltX * dx + tiltY * dy));
      }
      clipped.Push(CopyOf(Listed(corners, owner, k)));
    }
    BuildBeamTree(root, clipped, &view);
  }
};

TEST_F(BeamTreeLayout, KeepsEveryNodeAndLaysThemOutDepthFirst) {
  for (unsigned seed : {1u, 2u, 3u}) {
    BSPTree root;
    Build(root, 400, seed);
    const std::vector<NodeRecord> before = DepthFirst(root);
    ASSERT_GT(before.size(), 1000u) << "seed " << seed;

    ASSERT_TRUE(RelayoutBeamTree(root)) << "seed " << seed;
    const std::vector<NodeRecord> after = DepthFirst(root);
    ASSERT_EQ(after.size(), before.size()) << "seed " << seed;
    int breaks = 0, moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_TRUE(after[i].SameNode(before[i])) << "seed " << seed << " node " << i;
      moved += after[i].address != before[i].address;
      if (i == 0) continue;
      const char* expected = reinterpret_cast<const char*>(after[i - 1].address) +
                             BSPNode::HeadAndPlanesSize(after[i - 1].planeCount);
      breaks += reinterpret_cast<const char*>(after[i].address) != expected;
    }
    EXPECT_EQ(moved, static_cast<int>(after.size())) << "seed " << seed;
    // Each node lies right behind the one before it, but where the pool moves on to a new block
    // of the host's: a few times in thousands of nodes.
    EXPECT_LE(breaks, 16) << "seed " << seed;
    EXPECT_TRUE(Console().empty());
  }
}

TEST_F(BeamTreeLayout, WithoutRoomForTheCopyTheTreeStaysAsItWas) {
  int refused = 0;
  const std::int64_t failures = SweepAllocationFailures([&](AllocationStep& step) {
    BSPTree root;
    Build(root, 40, 7);
    const std::vector<NodeRecord> before = DepthFirst(root);
    step.Arm();
    const bool relaid = RelayoutBeamTree(root);
    step.Disarm();
    // A pool takes a smaller block when a large one is refused, so not every refusal stops it.
    if (!step.Failed()) {
      EXPECT_TRUE(relaid);
    }
    refused += !relaid;
    EXPECT_EQ(IsOutOfMemory(), 0);
    const std::vector<NodeRecord> after = DepthFirst(root);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_TRUE(after[i].SameNode(before[i])) << "node " << i;
      // A refused copy leaves every node where it was.
      if (!relaid) {
        EXPECT_EQ(after[i].address, before[i].address) << "node " << i;
      }
    }
    for (BSPPolyObj* object : objects_) delete object;
    objects_.clear();
    listed_.clear();
  });
  EXPECT_GT(failures, 0);
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(Console().empty());
}

}  // namespace
}  // namespace beamtree
