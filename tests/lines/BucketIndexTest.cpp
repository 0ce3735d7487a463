#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/stack"
#include "lines/BucketIndex.h"
#include "lines/LiveOrder.h"
#include "lines/TrackedBuckets.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

class BucketIndexTest : public HostFixture {
 protected:
  static std::vector<int> Ids(const Stack<std::int32_t>& s) {
    return std::vector<int>(s.data, s.data + s.count);
  }
  static std::vector<int> QueryOf(const BucketIndex& index, double key) {
    Stack<std::int32_t> out;
    index.Query(key, out);
    return Ids(out);
  }
  // An index over keys 0 and 9 with ten buckets of width 1, id k inserted under key k + 0.5.
  static void FillZeroToNine(BucketIndex& index) {
    index.Init(0, 0.0);
    index.Extend(9.0);
    for (int k = 0; k < 10; ++k) index.Insert(k + 0.5, k);
  }
};

TEST_F(BucketIndexTest, BucketCountIsHalfTheEntriesButAtLeastTen) {
  const struct {
    int n, buckets;
  } cases[] = {{0, 10}, {1, 10}, {21, 10}, {22, 11}, {23, 11}, {1000, 500}, {-5, 10}};
  for (const auto& c : cases) {
    BucketIndex index;
    EXPECT_EQ(index.Init(c.n, 3.0), 1);
    EXPECT_EQ(index.BucketCount(), c.buckets) << c.n;
    EXPECT_EQ(index.min, 3.0);
    EXPECT_EQ(index.max, 3.0);
    EXPECT_EQ(index.width, 0.0);
  }
}

TEST_F(BucketIndexTest, EqualKeysShareBucketZeroAndTheWidthHasAFloor) {
  BucketIndex index;
  index.Init(10, 0.25);
  index.Extend(0.25);
  EXPECT_EQ(index.width, 1e-5);
  for (int k = 0; k < 3; ++k) index.Insert(0.25, k);
  EXPECT_EQ(index.IndexOf(0.25), 0);
  EXPECT_EQ(QueryOf(index, 0.25), (std::vector<int>{0, 1, 2}));

  BucketIndex narrow;
  narrow.Init(0, 0.0);
  narrow.Extend(1.8e-5);  // 2e-6 per bucket
  EXPECT_EQ(narrow.width, 1e-5);
}

TEST_F(BucketIndexTest, QueryAddsTheNearerNeighbour) {
  BucketIndex index;
  FillZeroToNine(index);
  EXPECT_EQ(index.width, 1.0);
  EXPECT_EQ(index.IndexOf(4.4), 4);
  EXPECT_EQ(QueryOf(index, 4.4), (std::vector<int>{4, 3}));
  EXPECT_EQ(QueryOf(index, 4.6), (std::vector<int>{4, 5}));
  EXPECT_EQ(QueryOf(index, 4.5), (std::vector<int>{4, 3}));  // the middle takes the lower one
  EXPECT_EQ(QueryOf(index, 0.2), (std::vector<int>{0}));
}

TEST_F(BucketIndexTest, InsertClampsIntoTheEndBucketsButQueryDoesNot) {
  BucketIndex index;
  FillZeroToNine(index);
  index.Insert(-5.0, 100);
  index.Insert(50.0, 200);
  EXPECT_EQ(QueryOf(index, 0.2), (std::vector<int>{0, 100}));
  EXPECT_EQ(QueryOf(index, 9.2), (std::vector<int>{9, 200, 8}));
  EXPECT_EQ(QueryOf(index, 9.9), (std::vector<int>{9, 200}));
  EXPECT_EQ(QueryOf(index, -5.0), (std::vector<int>{}));
  EXPECT_EQ(QueryOf(index, 50.0), (std::vector<int>{}));
  // A key less than one width below min truncates into bucket 0; one just past the last bucket
  // reaches it through the neighbour rule.
  EXPECT_EQ(QueryOf(index, -0.5), (std::vector<int>{0, 100}));
  EXPECT_EQ(QueryOf(index, 10.2), (std::vector<int>{9, 200}));
}

TEST_F(BucketIndexTest, RemoveIdSwapsOutTheIdAndLowersGreaterOnes) {
  BucketIndex index;
  index.Init(0, 0.0);
  for (int id : {1, 3, 5}) index.Insert(0.0, id);
  index.RemoveId(3);
  EXPECT_EQ(QueryOf(index, 0.0), (std::vector<int>{1, 4}));

  BucketIndex twice;
  twice.Init(0, 0.0);
  twice.Extend(9.0);
  twice.Insert(4.2, 7);
  twice.Insert(3.9, 7);  // an id under two keys in a bucket and its queried neighbour
  EXPECT_EQ(QueryOf(twice, 4.2), (std::vector<int>{7, 7}));
  twice.RemoveId(7);
  EXPECT_EQ(QueryOf(twice, 4.2), (std::vector<int>{}));
}

TEST_F(BucketIndexTest, QueryWithoutBucketsAndNotANumberFindNothing) {
  BucketIndex index;
  index.Insert(1.0, 1);
  EXPECT_EQ(QueryOf(index, 1.0), (std::vector<int>{}));
  FillZeroToNine(index);
  EXPECT_EQ(QueryOf(index, std::nan("")), (std::vector<int>{}));
  index.Insert(std::nan(""), 42);  // clamped into bucket 0
  EXPECT_EQ(QueryOf(index, 0.2), (std::vector<int>{0, 42}));
}

// The line sets keep pieces in fixed slots and take entries out by their place in a bucket; the
// answers must be those of the plain index over list positions, whatever the history. With two
// entries per item (the joiner files both ends of a piece), the two keys of an item lie close
// together, so both entries often share a bucket and the order of their removal shows. A query is
// answered by reading through, and again by ranking the items a visitor names (here all).
TEST_F(BucketIndexTest, TrackedBucketsAnswerLikeThePlainIndexOverListPositions) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> keys(0.0, 1.0);
  for (int perItem : {1, 2}) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(testing::Message() << perItem << " entries per item, round " << round);
      const int n = 30 + round * 7;
      BucketIndex plain;
      TrackedBuckets tracked;
      LiveOrder order;
      std::vector<double> slotKeys;  // per entry
      std::vector<int> list;         // list position -> slot
      auto keysOfNewItem = [&](double key) {
        slotKeys.push_back(key);
        if (perItem == 2) slotKeys.push_back(key + 0.002 * keys(random));
      };
      for (int k = 0; k < n; ++k) keysOfNewItem(keys(random));
      plain.Init(perItem * n, slotKeys[0]);
      tracked.Init(perItem * n, slotKeys[0], perItem);
      for (double key : slotKeys) {
        plain.Extend(key);
        tracked.Extend(key);
      }
      auto file = [&](int slot, int position) {
        for (int e = 0; e < perItem; ++e) {
          plain.Insert(slotKeys[perItem * slot + e], position);
          tracked.Insert(perItem * slot + e, slotKeys[perItem * slot + e]);
        }
      };
      for (int k = 0; k < n; ++k) {
        file(k, k);
        ASSERT_TRUE(order.Append());
        list.push_back(k);
      }
      for (int step = 0; step < 3 * n; ++step) {
        const int action = static_cast<int>(random() % 3);
        if (action == 0 && !list.empty()) {
          const int position = static_cast<int>(random() % list.size());
          const int slot = list[position];
          ASSERT_EQ(order.SlotAt(position), slot);
          plain.RemoveId(position);
          tracked.RemoveItem(slot);
          order.Remove(slot);
          list.erase(list.begin() + position);
        } else if (action == 1) {
          const int slot = static_cast<int>(slotKeys.size()) / perItem;
          keysOfNewItem(keys(random) * 1.2 - 0.1);  // later keys may lie outside the range
          file(slot, static_cast<int>(list.size()));
          ASSERT_TRUE(order.Append());
          list.push_back(slot);
        } else {
          const double key = keys(random);
          Stack<std::int32_t> positions, read, ranked;
          plain.Query(key, positions);
          std::vector<int> want;  // slots in the order of their first entry, each once
          for (int k = 0; k < positions.count; ++k) {
            const int slot = list[positions.data[k]];
            if (std::find(want.begin(), want.end(), slot) == want.end()) want.push_back(slot);
          }
          tracked.Query(key, [](auto&&) { return false; }, read);
          tracked.SetReadThrough(0);
          tracked.Query(key, [&](auto&& visit) {
            for (int slot : list) visit(slot);
            return true;
          }, ranked);
          tracked.SetReadThrough(TrackedBuckets::kReadThrough);
          ASSERT_EQ(Ids(read), want);
          ASSERT_EQ(Ids(ranked), want);
        }
        ASSERT_EQ(order.LiveCount(), static_cast<int>(list.size()));
      }
    }
  }
}

TEST_F(BucketIndexTest, AFailedAllocationMakesInitAnswerZero) {
  BucketIndex index;
  hostapp::FailAllAllocations();
  EXPECT_EQ(index.Init(100, 0.0), 0);
  EXPECT_EQ(index.BucketCount(), 0);
}

}  // namespace
