#pragma once
// The clock the stage benchmarks read: the thread's processor time, which other processes on a
// busy machine do not inflate; page faults count, as the kernel's time for this thread.
#include <ctime>

namespace stageclock {

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Adds the processor time from its making to its end to a stage's total, in seconds.
class StageTimer {
 public:
  explicit StageTimer(double& total) : total_(total), from_(ThreadSeconds()) {}
  ~StageTimer() { total_ += ThreadSeconds() - from_; }
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

 private:
  double& total_;
  double from_;
};

}  // namespace stageclock
