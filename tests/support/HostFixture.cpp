/*
 * Sets up, and restores after each test, the host state the tests rely on: the service table,
 * allocation faults, the clock, the status bar, pending events, the out-of-memory flag and console
 * capture.
 */
#include "tests/support/HostFixture.h"

#include "export/OutOfMemory.h"
#include "host/HostServices.h"
#include "platform/hostapp/Clock.h"
#include "platform/hostapp/Console.h"
#include "platform/hostapp/Events.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/ServiceTable.h"
#include "platform/hostapp/StatusBar.h"

void HostFixture::SetUp() {
  // ASSERT ends SetUp here when the table cannot be set, so the later steps never run without it.
  ASSERT_TRUE(HostInitServiceTable(&hostapp::ServiceTable()));
  hostapp::ResetAllocationFaults();
  hostapp::UseRealClock();
  hostapp::StatusBarQuiet(true);
  hostapp::StatusLogReset();
  hostapp::DiscardEvents();
  ClearOutOfMemory();
  hostapp::ConsoleStartCapture();
}

void HostFixture::TearDown() {
  hostapp::ConsoleStopCapture();
  // Reset again at the end, so faults or a fake clock left by a test do not reach the next one.
  hostapp::ResetAllocationFaults();
  hostapp::UseRealClock();
  ClearOutOfMemory();
}

std::vector<std::string> HostFixture::Console() const { return hostapp::ConsoleCaptured(); }

// Restarting the capture drops what was captured so far.
void HostFixture::ClearConsole() { hostapp::ConsoleStartCapture(); }
