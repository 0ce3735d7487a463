/*
 * Keeps one file-wide progress state. ProgressUpdate stores each call's stage in it so that
 * ProgressPoll can repeat that call, and ProgressReset zeroes it and starts both clocks again.
 * Each update moves the status bar when the truncated percentage changes. Otherwise, at most once
 * per check interval of the host's millisecond timer, it asks for a cancel and marks the host busy
 * again.
 */
#include "export/Progress.h"

#include <cmath>

#include "host/HostGeneral.h"

namespace {

// How often the timed branch asks for a cancel, and after how long a still bar pings activity.
constexpr std::int32_t kCheckIntervalMs = 100;
constexpr std::int32_t kStillBarMs = 30000;
constexpr int kBusyExporting = 3;

struct ProgressState {
  std::int32_t item = 0;
  std::int32_t count = 0;
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::int32_t shownPercent = 0;
  std::int32_t barTime = 0;
  std::int32_t checkTime = 0;
  ExportSettings* owner = nullptr;
};

ProgressState g_progress;

}  // namespace

void ProgressReset() {
  const std::int32_t now = HostMillisecondTimer();
  g_progress = ProgressState{};
  g_progress.barTime = now;
  g_progress.checkTime = now;
}

void ProgressSetOwner(ExportSettings* owner) { g_progress.owner = owner; }

std::int32_t ProgressPercent(std::int32_t item, std::int32_t count, std::int32_t from,
                             std::int32_t to) {
  // A zero count would divide by zero, so such a stage shows 0.
  if (count == 0) return 0;
  // Item 4 of 10 in 28..42 gives (5 / 10) · 14 + 28 = 35. Items count from 0, so the last item
  // reaches `to`.
  const double percent = (static_cast<double>(item) + 1.0) / count * (to - from) + from;
  return static_cast<std::int32_t>(std::trunc(percent));
}

void ProgressUpdate(std::int32_t item, std::int32_t count, std::int32_t from, std::int32_t to) {
  g_progress.item = item;
  g_progress.count = count;
  g_progress.from = from;
  g_progress.to = to;

  const std::int32_t percent = ProgressPercent(item, count, from, to);
  const std::int32_t now = HostMillisecondTimer();
  // A new percentage restarts both clocks, so the 100 ms and 30 s waits count from the last time
  // the bar moved.
  if (percent != g_progress.shownPercent) {
    HostStatusPercent(percent);
    g_progress.shownPercent = percent;
    g_progress.barTime = now;
    g_progress.checkTime = now;
    BreakRequested(g_progress.owner);
    HostSetBusy(kBusyExporting);
    return;
  }
  // Differences in int32 wrap like the host's millisecond counter does.
  if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                static_cast<std::uint32_t>(g_progress.checkTime)) >
      kCheckIntervalMs) {
    if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                  static_cast<std::uint32_t>(g_progress.barTime)) > kStillBarMs)
      HostStatusActivity();
    BreakRequested(g_progress.owner);
    g_progress.checkTime = now;
    HostSetBusy(kBusyExporting);
  }
}

void ProgressPoll() {
  ProgressUpdate(g_progress.item, g_progress.count, g_progress.from, g_progress.to);
}
