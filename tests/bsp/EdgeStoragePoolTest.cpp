/*
 * Tests how EdgeStorageScope pools edge arrays, counting live host blocks with
 * hostapp::LiveAllocations. Within a scope, a freed Stack<BSPEdge> block is kept and handed to the
 * next array of the same size; other sizes get their own blocks, and everything goes back to the
 * host when the scope ends. Arrays made outside any scope, or larger than kLargestKept, are freed
 * at once, and inner scopes keep separate pools.
 */
#include "bsp/EdgeStoragePool.h"

#include <gtest/gtest.h>

#include <memory>

#include "bsp/BSPEdge.h"
#include "export/OutOfMemory.h"
#include "foundation/stack"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

class EdgeStoragePoolTest : public HostFixture {};

// Each edge's flags hold its index, so a reused block can be shown to have been filled afresh.
Stack<BSPEdge> Edges(int n) {
  Stack<BSPEdge> s;
  s.Reserve(n);
  for (int k = 0; k < n; ++k) {
    BSPEdge e;
    e.flags = static_cast<std::uint32_t>(k);
    s.Push(e);
  }
  return s;
}

TEST_F(EdgeStoragePoolTest, AScopeReusesArraysOfOneSizeAndGivesEverythingBackAtItsEnd) {
  const auto before = hostapp::LiveAllocations();
  {
    EdgeStorageScope scope;
    const BSPEdge* first = nullptr;
    {
      Stack<BSPEdge> a = Edges(4);
      first = a.data;
    }
    // Kept, not handed back: the next array of four edges is the same block.
    EXPECT_EQ(hostapp::LiveAllocations(), before + 1);
    Stack<BSPEdge> b = Edges(4);
    EXPECT_EQ(b.data, first);
    EXPECT_EQ(b.data[3].flags, 3u);  // made afresh, then filled
    EXPECT_EQ(hostapp::LiveAllocations(), before + 1);
    // Another size takes a block of its own.
    Stack<BSPEdge> c = Edges(3);
    EXPECT_NE(c.data, first);
    EXPECT_EQ(hostapp::LiveAllocations(), before + 2);
  }
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

TEST_F(EdgeStoragePoolTest, ArraysOutsideAScopeOrOutlivingItGoStraightBackToTheHost) {
  const auto before = hostapp::LiveAllocations();
  { Stack<BSPEdge> outside = Edges(4); }
  EXPECT_EQ(hostapp::LiveAllocations(), before);

  // Held on the heap so the array can outlive the scope: its block stays counted after the scope
  // ends and is freed only by reset.
  auto survivor = std::make_unique<Stack<BSPEdge>>();
  {
    EdgeStorageScope scope;
    survivor->Reserve(5);
    { Stack<BSPEdge> large = Edges(EdgeStoragePool::kLargestKept + 1); }
    // The one extra live block is the survivor's.
    EXPECT_EQ(hostapp::LiveAllocations(), before + 1);  // the large array was not kept
  }
  EXPECT_EQ(hostapp::LiveAllocations(), before + 1);
  survivor.reset();
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

TEST_F(EdgeStoragePoolTest, NestedScopesKeepTheirOwnAndTheOuterOneServesAgainAfter) {
  const auto before = hostapp::LiveAllocations();
  {
    EdgeStorageScope outer;
    const BSPEdge* kept = nullptr;
    {
      Stack<BSPEdge> a = Edges(4);
      kept = a.data;
    }
    {
      EdgeStorageScope inner;
      Stack<BSPEdge> b = Edges(4);
      EXPECT_NE(b.data, kept);  // the inner pool starts empty
    }
    // The inner scope's block went back when it closed, leaving only the outer scope's kept block.
    EXPECT_EQ(hostapp::LiveAllocations(), before + 1);
    Stack<BSPEdge> c = Edges(4);
    EXPECT_EQ(c.data, kept);
  }
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

TEST_F(EdgeStoragePoolTest, AnArrayTheHostCannotGiveFailsAsAnyGrowthDoes) {
  EdgeStorageScope scope;
  hostapp::FailAllAllocations();
  Stack<BSPEdge> s;
  s.Push(BSPEdge());
  hostapp::ResetAllocationFaults();
  // The failed push leaves the stack empty and raises the out-of-memory flag, which is cleared so
  // later tests start clean.
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(IsOutOfMemory(), 1);
  ClearOutOfMemory();
}

}  // namespace
