/*
 * Keeps the process-wide status state (percent, text, busy flag, call log) behind one mutex. Every
 * public call records itself in the log, then updates the state and redraws. On a terminal, one
 * stderr line is rewritten in place; otherwise PrintPlain emits throttled plain lines. Once
 * StatusBarExpectFrames has supplied a frame count, ExportProgress formats the line for the whole
 * export until StatusClear resets it.
 */
#include "platform/hostapp/StatusBar.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/hostapp/ExportProgress.h"

namespace hostapp {
namespace {

// Recursive because StatusClear calls StatusBarLineBreak, which takes the lock again on the same
// thread.
std::recursive_mutex g_mutex;
int g_percent = 0;
std::string g_text;
int g_busy = 0;
bool g_quiet = false;
// True while a drawn progress line sits on stderr without a newline.
bool g_lineOpen = false;
std::vector<std::string> g_log;
// Off a terminal, status texts are printed as plain lines, at most one a second.
bool g_printedSinceClear = false;
std::chrono::steady_clock::time_point g_lastPrinted;
std::string g_lastLine;
constexpr auto kPlainLineInterval = std::chrono::seconds(1);
// The running export's progress as a whole, once the host knows how many frames it makes.
ExportProgress g_progress;

// Quiet mode turns off terminal drawing; PrintPlain also checks quiet, so nothing is printed at
// all.
bool OnTerminal() { return !g_quiet && isatty(STDERR_FILENO); }

void Draw() {
  if (!OnTerminal()) return;
  if (g_progress.Started())
    std::fprintf(stderr, "\r\033[K%s", g_progress.Line(g_text, true).c_str());
  else
    std::fprintf(stderr, "\r\033[K[%3d%%] %s", g_percent, g_text.c_str());
  std::fflush(stderr);
  g_lineOpen = true;
}

// Off a terminal a line at most once a second, and only one that says something new.
void PrintPlain(const std::string& line) {
  if (g_quiet || OnTerminal() || line.empty() || line == g_lastLine) return;
  const auto now = std::chrono::steady_clock::now();
  // The first line after a clear prints at once. Lines arriving within a second of the last one
  // are dropped, not queued.
  if (g_printedSinceClear && now - g_lastPrinted < kPlainLineInterval) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  g_printedSinceClear = true;
  g_lastPrinted = now;
  g_lastLine = line;
}

}  // namespace

void StatusBarLineBreak() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_lineOpen) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  g_lineOpen = false;
}

void StatusClear() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_log.emplace_back("clear");
  g_percent = 0;
  g_text.clear();
  g_printedSinceClear = false;
  g_lastLine.clear();
  g_progress = ExportProgress();  // the export is over
  StatusBarLineBreak();
}

void StatusBarExpectFrames(std::int64_t frames) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_progress = ExportProgress(frames);
}

void StatusPercent(int percent) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_log.push_back("percent " + std::to_string(percent));
  // The log keeps the raw value, but the shown percent is clamped: 130 becomes 100 and -5 becomes
  // 0.
  g_percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  g_progress.FramePercent(g_percent);
  Draw();
  // Off a terminal, a percent change prints a line only during an export, since a bare percentage
  // alone prints nothing.
  if (g_progress.Started()) PrintPlain(g_progress.Line(g_text, false));
}

void StatusText(const char* text) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  // A null text is treated as empty, and an empty text is never printed as a plain line.
  const std::string value = text ? text : "";
  g_log.push_back("text " + value);
  g_text = value;
  g_progress.Text(value);
  Draw();
  PrintPlain(g_progress.Started() ? g_progress.Line(value, false) : value);
}

void StatusActivity() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_log.emplace_back("activity");
  Draw();
}

void SetBusy(int state) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_log.push_back("busy " + std::to_string(state));
  g_busy = state;
}

int BusyState() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_busy;
}

int StatusShownPercent() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_percent;
}

std::string StatusShownText() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_text;
}

std::vector<std::string> StatusLog() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_log;
}

void StatusLogReset() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_log.clear();
}

void StatusBarQuiet(bool quiet) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_quiet = quiet;
}

}  // namespace hostapp
