#include "platform/hostapp/Clock.h"

#include <atomic>
#include <chrono>

namespace hostapp {
namespace {
std::atomic<bool> g_testClock{false};
std::atomic<std::int32_t> g_testTime{0};
}  // namespace

std::int32_t MillisecondsNow() {
  if (g_testClock.load()) return g_testTime.load();
  using namespace std::chrono;
  static const auto origin = steady_clock::now();
  return static_cast<std::int32_t>(duration_cast<milliseconds>(steady_clock::now() - origin).count());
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
