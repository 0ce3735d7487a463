/*
 * Tests GeSortAndSearch's sort over raw records. A subclass compares Entry records by key,
 * optionally reversed, and the tests check the order, that records move whole, the one-record
 * scratch buffer taken from the host, and degenerate arguments. A typed variant that takes a
 * lambda is checked against the general sort, record for record, while every host allocation
 * fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "host/GeSortAndSearch.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

// A record bigger than the key, so that whole records must move together.
struct Entry {
  double key;
  // Input position of the record, used to check that records move whole and to compare the order
  // of ties.
  int tag;
  char padding[20];
};

class ByKey : public GeSortAndSearch {
 public:
  explicit ByKey(bool largestFirst = false) : largestFirst_(largestFirst) {}
  int Compare(const void* a, const void* b) override {
    const double ka = static_cast<const Entry*>(a)->key;
    const double kb = static_cast<const Entry*>(b)->key;
    // Three-way result from key order, negated for largestFirst; ties give 0 in both directions.
    const int order = ka < kb ? -1 : ka > kb ? 1 : 0;
    return largestFirst_ ? -order : order;
  }

 private:
  bool largestFirst_;
};

std::vector<Entry> Entries(const std::vector<double>& keys) {
  std::vector<Entry> entries;
  // Tags are the input positions 0..n-1.
  for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back(Entry{keys[i], static_cast<int>(i), {}});
  return entries;
}

class SortTest : public HostFixture {};

TEST_F(SortTest, SortsRecordsByTheirCompare) {
  std::vector<double> descending;
  for (int i = 99; i >= 0; --i) descending.push_back(i * 0.5);
  // Empty, one record, two in both orders, all ties, many ties, extreme keys with two zeros, and
  // 100 keys in reverse order.
  const std::vector<std::vector<double>> inputs = {
      {},
      {5},
      {2, 1},
      {1, 2},
      {3, 3, 3},
      {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5},
      {-0.5, 1e9, -1e9, 0, 0},
      descending,
  };
  for (bool largestFirst : {false, true}) {
    for (const auto& keys : inputs) {
      std::vector<Entry> entries = Entries(keys);
      ByKey sorter(largestFirst);
      sorter.Sort(entries.data(), static_cast<int>(entries.size()), sizeof(Entry));
      // Expected keys come from std::sort, reversed for largestFirst; only keys are compared, so
      // ties may come out in any order.
      std::vector<double> expected = keys;
      std::sort(expected.begin(), expected.end());
      if (largestFirst) std::reverse(expected.begin(), expected.end());
      ASSERT_EQ(entries.size(), keys.size());
      // Each tag must appear exactly once, so no record is lost or duplicated, and its key must
      // match the input at that tag.
      std::vector<bool> seen(keys.size(), false);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i]) << "record " << i << " of " << keys.size();
        const int tag = entries[i].tag;
        ASSERT_TRUE(tag >= 0 && tag < static_cast<int>(keys.size()));
        EXPECT_EQ(entries[i].key, keys[tag]) << "a record kept its own fields";
        EXPECT_FALSE(seen[tag]);
        seen[tag] = true;
      }
    }
  }
}

TEST_F(SortTest, NeedsOneRecordOfScratchAndStaysPutWithoutIt) {
  const std::vector<Entry> original = Entries({3, 1, 2});
  std::vector<Entry> entries = original;
  ByKey sorter;
  // The budget is one byte short of a record above what is live now. The scratch allocation fails,
  // and the sort returns with the array untouched.
  hostapp::FailAboveBudget(hostapp::LiveAllocatedBytes() + sizeof(Entry) - 1);
  sorter.Sort(entries.data(), 3, sizeof(Entry));
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].tag, original[i].tag);

  // Exactly one Entry of headroom is enough for the sort to run.
  hostapp::FailAboveBudget(hostapp::LiveAllocatedBytes() + sizeof(Entry));
  const std::int64_t live = hostapp::LiveAllocations();
  sorter.Sort(entries.data(), 3, sizeof(Entry));
  EXPECT_EQ(entries[0].key, 1);
  EXPECT_EQ(entries[2].key, 3);
  EXPECT_EQ(hostapp::LiveAllocations(), live) << "the scratch record is given back";
}

// The typed sort is the same heap sort: records with equal keys come out in the same order as
// by the general one, on random arrays with many ties, and it needs nothing from the host.
TEST_F(SortTest, TypedSortOrdersEqualRecordsAsTheGeneralOne) {
  // A fixed seed keeps the 200 rounds repeatable; keys 0..6 over up to 300 records give many ties.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> key(0, 6), size(0, 300);
  for (int round = 0; round < 200; ++round) {
    std::vector<double> keys(size(random));
    for (double& k : keys) k = key(random);
    for (bool largestFirst : {false, true}) {
      std::vector<Entry> general = Entries(keys), typed = general;
      ByKey sorter(largestFirst);
      sorter.Sort(general.data(), static_cast<int>(general.size()), sizeof(Entry));
      // Failing every allocation around the typed sort shows that it takes nothing from the host.
      hostapp::FailAllAllocations();
      GeSortAndSearch::SortTyped(typed.data(), static_cast<int>(typed.size()),
                                 [&](const Entry& a, const Entry& b) { return sorter.Compare(&a, &b); });
      hostapp::ResetAllocationFaults();
      for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(typed[i].tag, general[i].tag) << "record " << i << " of " << keys.size();
    }
  }
}

TEST_F(SortTest, DegenerateArgumentsDoNothing) {
  std::vector<Entry> entries = Entries({2, 1});
  ByKey sorter;
  // Null data, a negative count, and a zero or negative record size each return without touching
  // the array.
  sorter.Sort(nullptr, 2, sizeof(Entry));
  sorter.Sort(entries.data(), -3, sizeof(Entry));
  sorter.Sort(entries.data(), 2, 0);
  sorter.Sort(entries.data(), 2, -8);
  EXPECT_EQ(entries[0].key, 2);
  hostapp::FailAllAllocations();
  sorter.Sort(entries.data(), 1, sizeof(Entry));   // one record needs no scratch
  // No allocation was attempted for one record, so none failed.
  EXPECT_EQ(hostapp::FailedAllocations(), 0);
}

}  // namespace
