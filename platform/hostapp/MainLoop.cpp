/*
 * Turns SIGINT into a flag that is taken and cleared once, and runs the host's event loop. The
 * loop waits, answers a taken interrupt, then delivers events, until `done` says the loop is over.
 */
#include "platform/hostapp/MainLoop.h"

#include <atomic>
#include <csignal>

#include "platform/hostapp/Dialogs.h"
#include "platform/hostapp/Events.h"

namespace hostapp {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
std::atomic<unsigned long> g_interruptsHandled{0};

// The handler only sets the flag; the loop or a caller of TakeInterrupt does the work.
void OnInterrupt(int) { g_interrupted = 1; }

}  // namespace

int DeliverPendingEvents() { return DrainEvents(DeliverHostEvent); }

void RunMainLoop(const std::function<bool()>& done, const std::function<void()>& onInterrupt,
                 int waitMs) {
  while (!done()) {
    WaitForEvent(waitMs);
    // Checked after every wait, so a Ctrl-C is answered within about waitMs.
    if (TakeInterrupt()) {
      if (onInterrupt) onInterrupt();
      ++g_interruptsHandled;
    }
    DeliverPendingEvents();
  }
}

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool TakeInterrupt() {
  if (!g_interrupted) return false;
  // Clearing on take means each Ctrl-C is answered once, by whichever caller takes it first.
  g_interrupted = 0;
  return true;
}

unsigned long InterruptsHandled() { return g_interruptsHandled.load(); }

}  // namespace hostapp
