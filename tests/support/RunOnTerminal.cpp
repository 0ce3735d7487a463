/*
 * Runs the ravelin binary on a pseudo-terminal and collects everything it prints. It can press
 * Ctrl-C, by sending SIGINT, once a given text appears. The parent reads until the child closes
 * the terminal or stays silent for 30 seconds, then reaps the child and keeps its exit code only
 * when the run went as asked.
 */
#include "tests/support/RunOnTerminal.h"

#include <pty.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

CommandResult RunRavelinOnTerminal(const std::filesystem::path& dir, const std::string& arguments,
                                   const std::string& ctrlCAt) {
  CommandResult result;
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return result;
  if (child == 0) {
    // Exit codes 99 and 98 mark a failed change of folder and a failed exec, before the binary
    // ever runs.
    if (chdir(dir.c_str()) != 0) _exit(99);
    const std::string command = std::string("exec '") + RAVELIN_HOST_EXE + "' --plugin '" + RAVELIN_PLUGIN_PATH +
                                "' " + arguments;
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  bool pressed = false, silent = false;
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(terminal, &ready);
    timeval wait = {30, 0};
    // A timeout, which returns 0, and a select error both count as silence and end the loop.
    if (select(terminal + 1, &ready, nullptr, nullptr, &wait) <= 0) {
      silent = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the child has ended and closed the terminal
    result.output.append(buffer, static_cast<std::size_t>(n));
    // SIGINT goes only once, at the first output that holds the text.
    if (!ctrlCAt.empty() && !pressed && result.output.find(ctrlCAt) != std::string::npos) {
      kill(child, SIGINT);
      pressed = true;
    }
  }
  const bool asked = ctrlCAt.empty() || pressed;
  // A silent child, or one whose text never showed, is killed so that waitpid below cannot hang,
  // and its status becomes -1.
  if (silent || !asked) kill(child, SIGKILL);
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  // The status is also -1 when the child ended by a signal, as an unhandled SIGINT would end it.
  result.status = asked && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
