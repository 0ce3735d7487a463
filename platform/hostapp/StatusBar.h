#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The host's status bar and busy state. On a terminal it is one progress line on stderr,
// redrawn in place; elsewhere a line per status text, at most one a second. Every call is also
// logged for tests.
namespace hostapp {

// The host's own part: the number of movie frames the export about to start makes, so that the
// line shows the export's progress as a whole (the frame, how many there are, and a percentage
// that only grows) beside the plug-in's percentage within the frame; 0 when not known. Cleared
// with the status bar when the export ends.
void StatusBarExpectFrames(std::int64_t frames);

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
