/*
 * A process-wide queue of special events: any thread may post, and a consumer drains them in
 * posting order or waits for one to arrive.
 */
#include "platform/hostapp/Events.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace hostapp {
namespace {
std::mutex g_mutex;
std::condition_variable g_arrived;
std::deque<SpecialEvent> g_queue;
}  // namespace

void PostEvent(int id, std::intptr_t a, std::intptr_t b) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.push_back(SpecialEvent{id, a, b});
  }
  g_arrived.notify_all();
}

int DrainEvents(const std::function<void(const SpecialEvent&)>& handler) {
  int delivered = 0;
  for (;;) {
    SpecialEvent event;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_queue.empty()) return delivered;
      event = g_queue.front();
      g_queue.pop_front();
    }
    // The handler runs outside the lock, so it may post events, which this same call then drains.
    // Events are counted even without a handler.
    if (handler) handler(event);
    ++delivered;
  }
}

bool WaitForEvent(int timeoutMs) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // True when the queue holds an event before the timeout; nothing is removed.
  return g_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [] { return !g_queue.empty(); });
}

void DiscardEvents() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_queue.clear();
}

}  // namespace hostapp
