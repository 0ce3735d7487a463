#pragma once
// Drives every out-of-memory path of one operation.
//
// SweepAllocationFailures runs `run` again and again. In run N the N-th allocation counted from
// step.Arm() fails (N = 1, 2, ...), and only that one. The sweep ends with the first run in which
// no allocation failed: the operation then completed, and the run should check its full result.
// After every run the sweep checks that every host block the run allocated has been released
// (objects the run made must be gone by its end: keep them local to the lambda), and, when
// options.folder is given, that the folder holds the same files as before the sweep. It resets the
// allocator's faults and the out-of-memory flag between runs, and fails the test when options.cap
// runs pass without the operation completing. Every expectation inside a run carries the number
// of the failing allocation.
//
// A run builds its inputs, calls step.Arm() right before the operation, runs it, and checks
// what a failure may leave (step.Failed()) or the full result; step.Disarm() lets it allocate
// freely again for its checks. Example:
//
//   SweepAllocationFailures([&](AllocationStep& step) {
//     SegmentSet set;
//     set.Add(Segment::FromLineSegment(piece));  // inputs: not failed on purpose
//     step.Arm();
//     set.ResolveOverlaps();
//     if (step.Failed()) EXPECT_EQ(IsOutOfMemory(), 1);
//     else EXPECT_EQ(set.items.count, 1);
//   });
//
// The sweep returns the number of runs in which an allocation failed, so a test can require
// that the operation allocates at all (EXPECT_GT(SweepAllocationFailures(...), 0)).

#include <cstdint>
#include <functional>
#include <string>

class AllocationStep {
 public:
  explicit AllocationStep(std::int64_t failing) : failing_(failing) {}

  // Failures count from here on: allocation `failing` from now fails.
  void Arm();
  // Ends the failing for the rest of the run (to check a result with allocation working again),
  // remembering whether the failing allocation had happened. Use it, not the allocator's own
  // reset, which would hide the failure from the sweep.
  void Disarm();
  // Whether the failing allocation has happened (and failed) in this run.
  bool Failed() const;
  bool Armed() const { return armed_; }
  std::int64_t Failing() const { return failing_; }

 private:
  std::int64_t failing_;
  bool armed_ = false;
  bool failed_ = false;
};

struct SweepOptions {
  std::int64_t cap = 5000;  // runs before the sweep gives up
  std::string folder;       // when not empty: no run may leave a file behind in it
};

std::int64_t SweepAllocationFailures(const std::function<void(AllocationStep&)>& run,
                                     const SweepOptions& options = {});
