#pragma once
#include <cstdint>
#include <functional>

// The host's queue of special events: posted from any thread, delivered on the main thread when
// the main loop drains the queue.
namespace hostapp {

struct SpecialEvent {
  int id = 0;
  std::intptr_t a = 0, b = 0;
};

void PostEvent(int id, std::intptr_t a, std::intptr_t b);

// Delivers every queued event to the handler, in order; answers how many were delivered.
int DrainEvents(const std::function<void(const SpecialEvent&)>& handler);

// Waits up to timeoutMs for an event to arrive; true when one is queued.
bool WaitForEvent(int timeoutMs);

void DiscardEvents();

}  // namespace hostapp
