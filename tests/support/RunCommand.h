#pragma once
#include <string>

// Runs a shell command line and gives its exit status (-1 when it did not exit normally) and
// everything it printed, stdout and stderr together.
struct CommandResult {
  int status = -1;
  std::string output;
};

CommandResult RunCommand(const std::string& commandLine);
