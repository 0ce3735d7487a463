#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The host's status bar and busy state. On a terminal it is one progress line on stderr,
// redrawn in place; elsewhere a line per status text. Every call is also logged for tests.
namespace hostapp {

void StatusClear();
void StatusPercent(int percent);
void StatusText(const char* text);
void StatusActivity();
void SetBusy(int state);

int BusyState();
int StatusShownPercent();
std::string StatusShownText();

// The calls since the last reset, as "clear", "percent N", "text T", "activity", "busy N".
std::vector<std::string> StatusLog();
void StatusLogReset();

// Ends a progress line drawn on the terminal, so that the next output starts on a new line.
void StatusBarLineBreak();

// Turns terminal drawing off (tests) or back to automatic.
void StatusBarQuiet(bool quiet);

}  // namespace hostapp
