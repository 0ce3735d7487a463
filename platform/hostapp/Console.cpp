/*
 * Sends each console text to stderr as one line, after breaking any progress line, or into an
 * in-memory list while a capture runs; one mutex guards the capture flag and the list, so printing
 * and capture control may come from different threads.
 */
#include "platform/hostapp/Console.h"

#include <cstdio>
#include <mutex>

#include "platform/hostapp/StatusBar.h"

namespace hostapp {
namespace {
std::mutex g_mutex;
bool g_capturing = false;
std::vector<std::string> g_lines;
}  // namespace

void ConsolePrint(const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_capturing) {
    g_lines.emplace_back(text);
    return;
  }
  StatusBarLineBreak();  // a console line must not land inside the progress line
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

void ConsoleStartCapture() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capturing = true;
  g_lines.clear();
}

std::vector<std::string> ConsoleStopCapture() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capturing = false;
  std::vector<std::string> lines;
  // Swapping hands over the lines and leaves the list empty for the next capture.
  lines.swap(g_lines);
  return lines;
}

std::vector<std::string> ConsoleCaptured() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

}  // namespace hostapp
