#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Runs a shell command line and gives its exit status (-1 when it did not exit normally) and
// everything it printed, stdout and stderr together.
struct CommandResult {
  int status = -1;
  std::string output;
};

CommandResult RunCommand(const std::string& commandLine);

// Whether the run printed `text` somewhere; when not, the failure shows everything it printed.
// EXPECT_TRUE(Says(run, "wrote movie.swf"));
::testing::AssertionResult Says(const CommandResult& run, const std::string& text);

// Runs the built ravelin binary with the built plug-in in `dir`, the shell replaced by it:
// `cd DIR && ENVIRONMENT exec ravelin --plugin PLUGIN ARGUMENTS`. The environment is a list of
// NAME=VALUE words or empty.
CommandResult RunRavelin(const std::filesystem::path& dir, const std::string& environment,
                         const std::string& arguments);

// The demo scene of examples/ as dir/scene.json, replacing one that is there.
void PutDemoScene(const std::filesystem::path& dir);

// What an earlier export left as dir/movie.swf and dir/movie.html: texts no export writes, so
// a test can tell a file an export left alone from one it replaced.
inline const std::string kOldMovie = "an older movie";
inline const std::string kOldPage = "an older page";

// Puts the old movie, and the old page when `page`, in place of whatever is there.
void PutOldFiles(const std::filesystem::path& dir, bool page);
