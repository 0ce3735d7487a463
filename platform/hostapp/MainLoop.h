#pragma once
#include <functional>

// The host's main loop: special events posted by any thread reach the open dialogs here, on the
// main thread. Ctrl-C is turned into a request the loop hands to its caller.
namespace hostapp {

// Delivers every queued special event to the open dialogs; answers how many were delivered.
int DeliverPendingEvents();

// Runs until `done` answers true (tested before every wait): waits up to waitMs for an event,
// delivers what arrived, and calls onInterrupt once for every Ctrl-C since the last round.
void RunMainLoop(const std::function<bool()>& done, const std::function<void()>& onInterrupt,
                 int waitMs = 50);

// Ctrl-C (SIGINT) from now on only raises a request for the loop instead of ending the program.
void CatchInterrupts();
// Takes the pending Ctrl-C request, if any.
bool TakeInterrupt();
// How many Ctrl-C requests RunMainLoop has handed to its caller so far.
unsigned long InterruptsHandled();

}  // namespace hostapp
