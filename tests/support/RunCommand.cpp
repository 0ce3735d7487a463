/*
 * Runs shell commands through popen and collects their merged output and exit status. It also puts
 * in place the files the command-line tests work on.
 */
#include "tests/support/RunCommand.h"

#include <sys/wait.h>

#include <cstdio>

#include "tests/support/TestDirectory.h"

CommandResult RunCommand(const std::string& commandLine) {
  CommandResult result;
  // Stderr is merged into the pipe and stdin comes from /dev/null, so a command that reads input
  // sees end of file instead of waiting on the test's own input.
  FILE* pipe = popen((commandLine + " 2>&1 </dev/null").c_str(), "r");
  // When popen fails, the result keeps status -1 and no output.
  if (!pipe) return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
  const int status = pclose(pipe);
  // A process ended by a signal has no exit code and gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

::testing::AssertionResult Says(const CommandResult& run, const std::string& text) {
  if (run.output.find(text) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the output lacks \"" << text << "\":\n" << run.output;
}

CommandResult RunRavelin(const std::filesystem::path& dir, const std::string& environment,
                         const std::string& arguments) {
  // exec makes the binary replace the shell, so the status pclose reads is the binary's own; the
  // paths are single-quoted for the shell.
  return RunCommand("cd '" + dir.string() + "' && " + environment + " exec '" + RAVELIN_HOST_EXE +
                    "' --plugin '" + RAVELIN_PLUGIN_PATH + "' " + arguments);
}

void PutDemoScene(const std::filesystem::path& dir) {
  // overwrite_existing lets a test put the scene into the same folder twice.
  std::filesystem::copy_file(std::filesystem::path(RAVELIN_SOURCE_DIR) / "examples" / "demo.json",
                             dir / "scene.json", std::filesystem::copy_options::overwrite_existing);
}

void PutOldFiles(const std::filesystem::path& dir, bool page) {
  WriteFileBytes(dir / "movie.swf", kOldMovie);
  if (page) WriteFileBytes(dir / "movie.html", kOldPage);
}
