/*
 * Exercises the Thread base class through subclasses whose Run loops on TestBreak, recording its
 * start, its count of tests and whether it saw the break. The tests call Start, Stop, Wait and
 * IsRunning in order, and check three more things. A finished thread starts again with its stop
 * request cleared. TestBreak answers an overridden BreakHook. A thread whose handle could not be
 * allocated refuses to start, while Stop and Wait still return.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/Thread.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

// Runs until its break test answers yes, counting the tests.
class UntilBreak : public Thread {
 public:
  // Waits here because Run reads this object's atomics, and those are destroyed before the base
  // destructor runs.
  ~UntilBreak() override { Wait(); }
  void Run() override {
    started = true;
    while (!TestBreak()) {
      ++tests;
      std::this_thread::yield();
    }
    sawBreak = true;
  }
  void AwaitStart() const {
    while (!started) std::this_thread::yield();
  }
  std::atomic<bool> started{false};
  std::atomic<bool> sawBreak{false};
  std::atomic<int> tests{0};
};

// A break hook of its own: asks to stop after three tests.
class StopsAfterThree : public UntilBreak {
 public:
  // Calls 1 to 3 return false, so Run counts three tests; the fourth call returns true and ends
  // the loop.
  bool BreakHook() override { return ++hookCalls > 3; }
  std::atomic<int> hookCalls{0};
};

class ThreadTest : public HostFixture {};

TEST_F(ThreadTest, StopSetsTheBreakFlagTheBodySees) {
  UntilBreak thread;
  ASSERT_NE(thread.Handle(), nullptr);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.TestBreak());
  ASSERT_TRUE(thread.Start(1, 1));
  thread.AwaitStart();
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Start(1, 1)) << "already running";
  thread.Stop();
  EXPECT_TRUE(thread.TestBreak());
  thread.Wait();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(thread.sawBreak);
}

TEST_F(ThreadTest, AFinishedThreadStartsAgainWithTheFlagCleared) {
  UntilBreak thread;
  ASSERT_TRUE(thread.Start(1, 1));
  thread.Stop();
  thread.Wait();
  // Resetting the flags lets AwaitStart and sawBreak report the second run rather than the first.
  thread.started = false;
  thread.sawBreak = false;
  ASSERT_TRUE(thread.Start(1, 1));
  thread.AwaitStart();
  EXPECT_FALSE(thread.BreakHook()) << "a new start clears the stop request";
  thread.Stop();
  thread.Wait();
  EXPECT_TRUE(thread.sawBreak);
}

TEST_F(ThreadTest, TestBreakAnswersTheObjectsBreakHook) {
  StopsAfterThree thread;
  ASSERT_TRUE(thread.Start(1, 1));
  thread.Wait();
  EXPECT_TRUE(thread.sawBreak);
  EXPECT_EQ(thread.tests, 3);
  EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadTest, WithoutAHostThreadNothingStarts) {
  hostapp::FailAllAllocations();
  UntilBreak thread;
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(thread.Handle(), nullptr);
  EXPECT_FALSE(thread.Start(1, 1));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.TestBreak());
  thread.Stop();
  thread.Wait();
}

}  // namespace
