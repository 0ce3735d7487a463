#pragma once
#include <string>
#include <vector>

// The host console: one line per text, on stderr. Tests can capture the lines instead.
namespace hostapp {

void ConsolePrint(const char* text);

void ConsoleStartCapture();             // lines go to the capture (and not to stderr)
std::vector<std::string> ConsoleStopCapture();
std::vector<std::string> ConsoleCaptured();   // the lines so far, capture goes on

}  // namespace hostapp
