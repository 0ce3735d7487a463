#pragma once
#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"

// Runs the built ravelin binary with the built plug-in in `dir` on a pseudo-terminal of its own
// (stdin, stdout and stderr), as RunRavelin runs it off one, and gives its exit status (-1 when
// it did not exit normally) and everything the terminal showed. With `ctrlCAt`, presses Ctrl-C
// once, as soon as the terminal has shown that text; when it never shows, the status is -1. A run that shows nothing for 30 seconds is killed too, rather than left to
// hang the test.
CommandResult RunRavelinOnTerminal(const std::filesystem::path& dir, const std::string& arguments,
                                   const std::string& ctrlCAt = "");
