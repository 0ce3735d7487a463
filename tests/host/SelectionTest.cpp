/*
 * Exercises HostSelection, a set of non-negative indices allocated from the host. The fixture
 * allocates two sets before each test and frees them afterwards. The tests cover selecting,
 * deselecting, counting, clearing, copying between sets and a failed allocation.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "host/HostSelection.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

class HostSelectionTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    a_ = HostSelection::Alloc();
    b_ = HostSelection::Alloc();
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(b_, nullptr);
  }
  void TearDown() override {
    HostSelection::Free(a_);
    HostSelection::Free(b_);
    HostFixture::TearDown();
  }
  HostSelection* a_ = nullptr;
  HostSelection* b_ = nullptr;
};

TEST_F(HostSelectionTest, SelectDeselectAndCount) {
  EXPECT_FALSE(a_->IsSelected(0));
  EXPECT_EQ(a_->Count(), 0);
  // Indices straddle 64 and reach 5000000. Their neighbours, listed below, must stay unselected.
  const std::int32_t indices[] = {0, 63, 64, 65, 640 * 480 - 1, 5000000};
  for (std::int32_t i : indices) EXPECT_TRUE(a_->Select(i));
  EXPECT_TRUE(a_->Select(64));   // selecting twice counts once
  EXPECT_EQ(a_->Count(), 6);
  for (std::int32_t i : indices) EXPECT_TRUE(a_->IsSelected(i)) << i;
  // Neighbours of the selected indices, plus the largest int32.
  const std::int32_t notSelected[] = {1, 62, 66, 640 * 480, 4999999, 2147483647};
  for (std::int32_t i : notSelected) EXPECT_FALSE(a_->IsSelected(i)) << i;
  EXPECT_TRUE(a_->Deselect(64));
  // Deselecting twice, or an index that was never selected, still returns true.
  EXPECT_TRUE(a_->Deselect(64));
  EXPECT_TRUE(a_->Deselect(99999999));   // never selected, beyond the set
  EXPECT_FALSE(a_->IsSelected(64));
  EXPECT_TRUE(a_->IsSelected(63));
  EXPECT_TRUE(a_->IsSelected(65));
  EXPECT_EQ(a_->Count(), 5);
}

TEST_F(HostSelectionTest, NegativeIndicesAreNeverSelected) {
  EXPECT_FALSE(a_->Select(-1));
  EXPECT_FALSE(a_->Select(-2147483647 - 1));
  EXPECT_FALSE(a_->IsSelected(-1));
  EXPECT_EQ(a_->Count(), 0);
}

TEST_F(HostSelectionTest, ClearEmptiesTheSet) {
  ASSERT_TRUE(a_->Select(3));
  ASSERT_TRUE(a_->Select(700));
  EXPECT_TRUE(a_->Clear());
  EXPECT_EQ(a_->Count(), 0);
  EXPECT_FALSE(a_->IsSelected(3));
  EXPECT_FALSE(a_->IsSelected(700));
  EXPECT_TRUE(a_->Select(700));
  EXPECT_EQ(a_->Count(), 1);
}

TEST_F(HostSelectionTest, CopyToReplacesAndDoesNotShare) {
  ASSERT_TRUE(a_->Select(1));
  ASSERT_TRUE(a_->Select(200));
  ASSERT_TRUE(b_->Select(5));
  // The target's own 5 is dropped, not merged. Later changes to either set must not show in the
  // other.
  ASSERT_TRUE(a_->CopyTo(*b_));
  EXPECT_FALSE(b_->IsSelected(5));
  EXPECT_TRUE(b_->IsSelected(1));
  EXPECT_TRUE(b_->IsSelected(200));
  EXPECT_EQ(b_->Count(), 2);
  ASSERT_TRUE(a_->Deselect(1));
  ASSERT_TRUE(b_->Select(7));
  EXPECT_TRUE(b_->IsSelected(1));
  EXPECT_FALSE(a_->IsSelected(7));
  // Copying a set onto itself succeeds and changes nothing: after the earlier Deselect(1), a still
  // holds only 200.
  EXPECT_TRUE(a_->CopyTo(*a_));
  EXPECT_EQ(a_->Count(), 1);
}

TEST_F(HostSelectionTest, AllocationCanFail) {
  hostapp::FailAllAllocations();
  // SetUp has already allocated both sets, so TearDown still frees valid objects.
  EXPECT_EQ(HostSelection::Alloc(), nullptr);
}

}  // namespace
