/*
 * Tests the Stack container. It covers the growth schedule, removals, copying and appending. It
 * also covers access that is range-checked, reports misuse on the console as a "NO MEMORY" line
 * with a source number, and then carries on. A global out-of-memory flag, set by a failed growth,
 * stops every stack from storing until it is cleared. Tracked counts its live instances so that
 * tests can see slots being made and destroyed, and hostapp's live-allocation count shows that
 * storage is given back.
 */
#include "foundation/stack"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

// A record that counts its live instances, to see that slots are made and given back.
struct Tracked {
  // The count spans all tests, so checks compare it against a baseline rather than zero.
  static int live;
  int value = -1;
  Tracked() { ++live; }
  Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  // Assignment copies the value and leaves the count alone, since no object is made or destroyed.
  Tracked& operator=(const Tracked& o) = default;
  ~Tracked() { --live; }
};
int Tracked::live = 0;

class StackTest : public HostFixture {};

Stack<int> Make(std::initializer_list<int> values) {
  Stack<int> s;
  for (int v : values) s.Push(v);
  return s;
}

std::vector<int> Values(const Stack<int>& s) {
  // Values reads the raw storage, bypassing At's range checks.
  return std::vector<int>(s.data, s.data + s.count);
}

TEST_F(StackTest, GrowsByOneUpToFiveThenByHalfAndKeepsOrder) {
  Stack<int> s;
  std::vector<int> capacities;
  for (int i = 0; capacities.size() < 16; ++i) {
    s.Push(i * 10);
    if (capacities.empty() || capacities.back() != s.capacity) capacities.push_back(s.capacity);
  }
  // After 5 the stack grows by half, truncated: 5 + 2 = 7, 7 + 3 = 10, 10 + 5 = 15, and so on up
  // to 244 + 122 = 366.
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 4, 5, 7, 10, 15, 22, 33, 49, 73, 109, 163,
                                          244, 366}));
  for (int i = 0; i < s.count; ++i) ASSERT_EQ(s.At(i), i * 10);
  EXPECT_TRUE(Console().empty());
}

TEST_F(StackTest, AReservedStackGrowsByHalfAtItsFirstPushPastTheReserve) {
  Stack<int> s;
  s.Reserve(50);
  for (int i = 0; i < 51; ++i) s.Push(i);
  // The first push past the reserve grows 50 by half, to 75.
  EXPECT_EQ(s.capacity, 75);
}

TEST_F(StackTest, MisuseIsReportedWithItsLineAndTheProgramGoesOn) {
  Stack<int> s = Make({7, 8});
  // At(2) on a count of 2 reports and yields element 0, so the write lands in slot 0.
  s.At(2) = 99;  // past the count: element 0 is yielded
  EXPECT_EQ(Values(s), (std::vector<int>{99, 8}));
  EXPECT_EQ(s.Get(2), 0);
  EXPECT_EQ(s.Get(-1), 0);

  Stack<int> empty;
  EXPECT_EQ(empty.Pop(), 0);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.capacity, 0);

  // The bucket index's two instances report with the capital source name.
  Stack<Stack<int>> buckets;
  buckets.Push(Make({1}));
  buckets.At(5);

  // The messages come in call order: At, Get twice, Pop, and then the nested stack's At, which
  // uses the capital name.
  EXPECT_EQ(Console(), (std::vector<std::string>{"NO MEMORY: stack 111", "NO MEMORY: Stack 125",
                                                 "NO MEMORY: Stack 125", "NO MEMORY: stack 169",
                                                 "NO MEMORY: Stack 111"}));
}

TEST_F(StackTest, AtWithoutStorageYieldsAScratchElementOutsideTheStack) {
  Stack<Tracked> s;
  // With no storage, At yields a scratch element that never joins the stack; each of the two At
  // calls reports once.
  s.At(0).value = 5;
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.At(0).value, -1);  // the scratch element is reset every time
  EXPECT_EQ(Console().size(), 2u);
}

TEST_F(StackTest, GetOfARecordStackGivesADefaultThatCannotReachTheStack) {
  Stack<Tracked> s;
  s.Push(Tracked(4));
  // Get returns a copy, and an out-of-range Get returns a default-constructed record.
  Tracked t = s.Get(1);
  t.value = 10;
  EXPECT_EQ(t.value, 10);
  EXPECT_EQ(s.At(0).value, 4);
  EXPECT_EQ(s.Get(3).value, -1);
}

struct RemovalCase {
  const char* what;
  bool swap;
  int index;
  std::vector<int> expected;
};

TEST_F(StackTest, Removals) {
  // An ordered removal shifts later elements down, and a swap removal moves the last element into
  // the hole. Indexes -1 and count leave the stack unchanged and print nothing, and capacity never
  // changes.
  const RemovalCase cases[] = {
      {"ordered 1", false, 1, {1, 3, 4}},
      {"swap 1", true, 1, {1, 4, 3}},
      {"swap last", true, 3, {1, 2, 3}},
      {"ordered last", false, 3, {1, 2, 3}},
      {"ordered -1", false, -1, {1, 2, 3, 4}},
      {"swap -1", true, -1, {1, 2, 3, 4}},
      {"ordered count", false, 4, {1, 2, 3, 4}},
      {"swap count", true, 4, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    Stack<int> s = Make({1, 2, 3, 4});
    const int capacity = s.capacity;
    if (c.swap) s.RemoveSwap(c.index); else s.RemoveAt(c.index);
    EXPECT_EQ(Values(s), c.expected) << c.what;
    EXPECT_EQ(s.capacity, capacity) << c.what;
  }
  EXPECT_TRUE(Console().empty());
}

TEST_F(StackTest, RemovingSwapOfTheLastSlotKeepsItsValue) {
  Stack<int> s = Make({1, 2, 3, 4});
  s.RemoveSwap(3);
  EXPECT_EQ(s.data[3], 4);
  // RemoveAt clears the slot it vacates, whereas swap-removing the last element leaves the old
  // value in its slot.
  s.RemoveAt(2);
  EXPECT_EQ(s.data[2], 0);
}

TEST_F(StackTest, SetCountOnlyGrows) {
  Stack<Tracked> s;
  for (int i = 0; i < 5; ++i) s.Push(Tracked(i));
  // A smaller count is ignored. Growing to 8 sets the capacity to exactly 8 and fills the new
  // slots with default records.
  s.SetCount(3);
  EXPECT_EQ(s.count, 5);
  s.SetCount(8);
  EXPECT_EQ(s.count, 8);
  EXPECT_EQ(s.capacity, 8);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(s.At(i).value, -1);
}

TEST_F(StackTest, AssignCopiesToAnExactCapacity) {
  Stack<int> seven = Make({1, 2, 3, 4, 5, 6, 7});
  Stack<int> target = Make({9});
  target.Assign(seven);
  EXPECT_EQ(target.capacity, 7);
  EXPECT_EQ(Values(target), Values(seven));

  target.Assign(target);
  EXPECT_EQ(Values(target), Values(seven));

  const Stack<int> empty;
  // Assigning an empty stack frees the storage rather than keeping it.
  target.Assign(empty);
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(target.capacity, 0);
  EXPECT_EQ(target.data, nullptr);

  const Stack<int> copy(seven);
  EXPECT_EQ(copy.capacity, 7);
  EXPECT_EQ(Values(copy), Values(seven));
}

TEST_F(StackTest, StacksOfStacksCopyDeep) {
  Stack<Stack<int>> outer;
  outer.Push(Make({1, 2}));
  Stack<Stack<int>> copy;
  copy.Assign(outer);
  // The inner stacks are copied as well, so writing through the copy leaves the original
  // untouched.
  copy.At(0).At(0) = 42;
  EXPECT_EQ(outer.At(0).At(0), 1);
}

TEST_F(StackTest, AppendAddsInOrderAndCopesWithItself) {
  Stack<int> s = Make({1, 2});
  s.Append(Make({3, 4}));
  EXPECT_EQ(Values(s), (std::vector<int>{1, 2, 3, 4}));
  // Appending a stack to itself adds its contents as they stood before the call.
  s.Append(s);
  EXPECT_EQ(Values(s), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
}

// Appending one element at a time grows the storage by half, not by the one element: a stack
// built from many small appends reallocates a few dozen times, not once per append.
TEST_F(StackTest, ManySmallAppendsGrowTheStorageGeometrically) {
  Stack<int> s;
  const Stack<int> one = Make({7});
  int growths = 0;
  // If Append follows Push's schedule, reaching 1000 takes 19 growths (..., 549, 823, 1234).
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t before = s.capacity;
    s.Append(one);
    if (s.capacity != before) ++growths;
  }
  EXPECT_EQ(s.count, 1000);
  EXPECT_LT(growths, 30);
}

TEST_F(StackTest, ClearGivesEveryThingBack) {
  // The scratch element of an empty stack outlives every test that used it.
  const int baseline = Tracked::live;
  {
    Stack<Tracked> s;
    for (int i = 0; i < 10; ++i) s.Push(Tracked(i));
    // Clear destroys every element and frees the storage.
    s.Clear();
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.capacity, 0);
    EXPECT_EQ(Tracked::live, baseline);
  }
  // A stack of pointers frees only its own storage.
  int target = 3;
  const auto before = hostapp::LiveAllocations();
  Stack<int*> pointers;
  pointers.Push(&target);
  // Clearing a stack of pointers frees only its own array, never the pointees.
  pointers.Clear();
  EXPECT_EQ(hostapp::LiveAllocations(), before);
  EXPECT_EQ(target, 3);
}

TEST_F(StackTest, AFailedGrowthSilencesEveryStackUntilTheFlagIsCleared) {
  Stack<int> roomy;
  roomy.Reserve(10);
  roomy.Push(1);
  Stack<int> other = Make({5});

  Stack<int> s = Make({1, 2, 3, 4, 5});  // full at capacity 5
  // The growth from 5 to 7 is the allocation made to fail.
  hostapp::FailAllocationNumber(1);
  s.Push(6);
  EXPECT_EQ(Console(), (std::vector<std::string>{"NO MEMORY: stack 237"}));
  EXPECT_EQ(IsOutOfMemory(), 1);
  // A failed growth leaves the contents and capacity as they were.
  EXPECT_EQ(Values(s), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(s.capacity, 5);

  // Allocation works again, but the flag keeps every stack from storing.
  roomy.Push(2);
  roomy.SetCount(4);
  roomy.Append(other);
  EXPECT_EQ(Values(roomy), (std::vector<int>{1}));

  ClearOutOfMemory();
  roomy.Push(2);
  EXPECT_EQ(Values(roomy), (std::vector<int>{1, 2}));
}

TEST_F(StackTest, DestructionGivesTheStorageBack) {
  const auto before = hostapp::LiveAllocations();
  const int baseline = Tracked::live;
  {
    // Destroying the outer stack also frees every inner stack's storage.
    Stack<Stack<int>> s;
    for (int i = 0; i < 20; ++i) s.Push(Make({i, i}));
  }
  EXPECT_EQ(hostapp::LiveAllocations(), before);
  EXPECT_EQ(Tracked::live, baseline);
}

}  // namespace
