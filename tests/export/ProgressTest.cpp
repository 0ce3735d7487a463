/*
 * Tests the export's progress reporting. ProgressPercent maps an item into a percentage range.
 * ProgressUpdate tells the host about a percentage only when it changes. ProgressPoll re-sends the
 * busy state on a timed check and adds an activity ping once the bar has stood still for 30
 * seconds. The host clock and status bar are test doubles that log each call. BreakRequested is
 * checked against a ConvThread worker, which only answers once it has been started.
 */
#include "export/Progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "export/ConvThread.h"

#include "platform/hostapp/Clock.h"
#include "platform/hostapp/StatusBar.h"
#include "tests/support/HostFixture.h"

namespace {

struct PercentCase {
  int item, count, from, to, expected;
};

TEST(ProgressPercent, MapsTheItemIntoTheRange) {
  // The expected values fit from + (item + 1) * (to - from) / count: item 0 of 4 in 0..14 gives 14
  // / 4 = 3, and item 1 of 3 in 0..100 gives 200 / 3 = 66.
  const PercentCase cases[] = {
      {0, 0, 10, 90, 0},   // no items: 0 whatever the range
      {0, 4, 0, 14, 3},
      {3, 4, 0, 14, 14},   // the last item shows the end of the range
      {0, 1, 42, 56, 56},
      {1, 3, 0, 100, 66},  // truncated, not rounded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressPercent(c.item, c.count, c.from, c.to), c.expected)
        << c.item << " of " << c.count << " in " << c.from << ".." << c.to;
  }
}

class ProgressTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Each test starts at a fixed clock time with the progress state and status log empty, so the
    // first update always counts as a change.
    hostapp::SetTestClock(1000);
    ProgressReset();
    hostapp::StatusLogReset();
  }
  // Log also clears the log, so each expectation sees only the calls made since the previous one.
  static std::vector<std::string> Log() {
    auto log = hostapp::StatusLog();
    hostapp::StatusLogReset();
    return log;
  }
};

TEST_F(ProgressTest, AChangedPercentageMovesTheBar) {
  ProgressUpdate(0, 4, 0, 14);
  EXPECT_EQ(Log(), (std::vector<std::string>{"percent 3", "busy 3"}));
  ProgressUpdate(0, 4, 0, 14);  // unchanged within 100 ms: nothing reaches the host
  EXPECT_TRUE(Log().empty());
}

TEST_F(ProgressTest, TheTimedBranchChecksEvery100Ms) {
  ProgressUpdate(0, 4, 0, 14);
  // The first update's entries are discarded.
  Log();
  hostapp::AdvanceTestClock(100);
  ProgressPoll();
  EXPECT_TRUE(Log().empty());  // exactly 100 ms is not more than 100 ms
  hostapp::AdvanceTestClock(1);
  ProgressPoll();
  EXPECT_EQ(Log(), (std::vector<std::string>{"busy 3"}));
  ProgressPoll();
  EXPECT_TRUE(Log().empty());
}

TEST_F(ProgressTest, ABarStandingStillFor30SecondsPingsActivityOnEveryTimedCheck) {
  ProgressUpdate(0, 4, 0, 14);
  Log();
  hostapp::AdvanceTestClock(30000);
  ProgressPoll();
  // At exactly 30 s the still time has not yet passed the limit, so only the busy state is
  // re-sent.
  EXPECT_EQ(Log(), (std::vector<std::string>{"busy 3"}));
  hostapp::AdvanceTestClock(101);
  ProgressPoll();
  EXPECT_EQ(Log(), (std::vector<std::string>{"activity", "busy 3"}));
  hostapp::AdvanceTestClock(101);
  ProgressPoll();
  EXPECT_EQ(Log(), (std::vector<std::string>{"activity", "busy 3"}));
  // Moving the bar restarts the still time.
  ProgressUpdate(3, 4, 0, 14);
  hostapp::AdvanceTestClock(101);
  ProgressPoll();
  // The update sends the new percentage and the busy state. The poll 101 ms later sends only the
  // busy state, with no activity ping, because the bar has just moved.
  EXPECT_EQ(Log(), (std::vector<std::string>{"percent 14", "busy 3", "busy 3"}));
}

TEST_F(ProgressTest, BreakRequestedIsFalseWithoutAnExport) {
  EXPECT_FALSE(BreakRequested(nullptr));
}

}  // namespace

namespace {

// A worker that runs until it is asked to stop, recording what BreakRequested said meanwhile.
class WaitingWorker : public ConvThread {
 public:
  std::atomic<bool> started{false};
  std::atomic<bool> sawBreak{false};
  // The loop ends only when BreakRequested reports the stop that the test thread asks for.
  void Run() override {
    started = true;
    while (!BreakRequested(&settings)) std::this_thread::yield();
    sawBreak = true;
  }
};

TEST_F(ProgressTest, BreakRequestedAsksTheRunningWorker) {
  auto* worker = new WaitingWorker;
  ASSERT_NE(worker, nullptr);
  // The settings point back at their own worker, which is how BreakRequested finds the thread to
  // ask.
  worker->settings.worker = worker;
  EXPECT_FALSE(BreakRequested(&worker->settings));  // not started: not running
  ExportSettings noWorker;
  EXPECT_FALSE(BreakRequested(&noWorker));

  ASSERT_TRUE(worker->Start(1, 1));
  while (!worker->started) std::this_thread::yield();
  EXPECT_FALSE(BreakRequested(&worker->settings));
  // Stop asks the worker to end and Wait joins it, so sawBreak being set shows that BreakRequested
  // turned true.
  worker->Stop();
  worker->Wait();
  EXPECT_TRUE(worker->sawBreak);
  delete worker;
}

}  // namespace
