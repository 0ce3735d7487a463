#include "platform/hostapp/Clock.h"

#include <atomic>
#include <ctime>

namespace hostapp {
namespace {
std::atomic<bool> g_testClock{false};
std::atomic<std::int32_t> g_testTime{0};

// The coarse monotonic clock is read without asking the hardware: the renderers poll the timer
// once per inserted polygon, and a precise clock read there costs more than the insertion. Its
// resolution of a few milliseconds is ample for a timer that paces 100 ms checks.
std::int64_t CoarseMilliseconds() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

const std::int64_t g_origin = CoarseMilliseconds();

}  // namespace

std::int32_t MillisecondsNow() {
  if (g_testClock.load(std::memory_order_relaxed)) return g_testTime.load();
  // Wraps like a 32-bit millisecond counter after about 24 days.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(CoarseMilliseconds() - g_origin)));
}

void SetTestClock(std::int32_t milliseconds) {
  g_testTime.store(milliseconds);
  g_testClock.store(true);
}

void AdvanceTestClock(std::int32_t milliseconds) {
  g_testTime.fetch_add(milliseconds);
  g_testClock.store(true);
}

void UseRealClock() { g_testClock.store(false); }

}  // namespace hostapp
