/*
 * Implements the allocation sweep. AllocationStep arms the host allocator to fail one numbered
 * allocation and remembers whether that allocation happened. SweepAllocationFailures raises that
 * number run by run until a run completes.
 */
#include "tests/support/AllocationSweep.h"

#include <gtest/gtest.h>

#include <set>

#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/TestDirectory.h"

void AllocationStep::Arm() {
  // Resetting first restarts the allocation count, so failing_ counts from this call.
  hostapp::ResetAllocationFaults();
  hostapp::FailAllocationNumber(failing_);
  armed_ = true;
}

void AllocationStep::Disarm() {
  // Read before the reset, which would clear the allocator's count of failures.
  failed_ = Failed();
  hostapp::ResetAllocationFaults();
}

bool AllocationStep::Failed() const { return failed_ || (armed_ && hostapp::FailedAllocations() > 0); }

std::int64_t SweepAllocationFailures(const std::function<void(AllocationStep&)>& run,
                                     const SweepOptions& options) {
  const std::set<std::string> filesBefore =
      options.folder.empty() ? std::set<std::string>() : FileNamesIn(options.folder);
  std::int64_t failedRuns = 0;
  for (std::int64_t n = 1; n <= options.cap; ++n) {
    SCOPED_TRACE(::testing::Message() << "failing allocation " << n);
    hostapp::ResetAllocationFaults();
    ClearOutOfMemory();
    // Counted after the reset and before the run, so any block the run leaves behind shows as a
    // difference.
    const std::int64_t live = hostapp::LiveAllocations();
    AllocationStep step(n);
    run(step);
    // Taken before the reset below, for the same reason Disarm reads it first.
    const bool failed = step.Failed();
    hostapp::ResetAllocationFaults();
    ClearOutOfMemory();
    EXPECT_TRUE(step.Armed()) << "the run never called Arm()";
    EXPECT_EQ(hostapp::LiveAllocations(), live) << "blocks left allocated";
    if (!options.folder.empty()) {
      EXPECT_EQ(FileNamesIn(options.folder), filesBefore) << "stray files";
    }
    // An unarmed run fails nothing on purpose, so the sweep could never advance; after a fatal
    // failure the sweep stops at once.
    if (!step.Armed() || ::testing::Test::HasFatalFailure()) return failedRuns;
    if (!failed) return failedRuns;
    ++failedRuns;
  }
  ADD_FAILURE() << "the operation did not complete within " << options.cap << " failing runs";
  return failedRuns;
}
