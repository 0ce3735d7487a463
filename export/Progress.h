#pragma once
#include <cstdint>

struct ExportSettings;

// The progress meter: maps item i of n of the current stage into a sub-range of the status
// bar's percentage, and keeps the host informed without flooding it. Only the export worker
// calls these.

// Forgets the stage and the owner; the clocks start now.
void ProgressReset();

// The settings of the running export, whose worker the cancel test asks.
void ProgressSetOwner(ExportSettings* owner);

// Item `item` of `count` in the percentage range from..to. The bar moves when the percentage
// changes; otherwise, every 100 ms, the host is asked for a cancel (and, once the bar has stood
// still for 30 s, its activity pinged). The cancel answer is not used here.
void ProgressUpdate(std::int32_t item, std::int32_t count, std::int32_t from, std::int32_t to);

// ProgressUpdate with the stored values, for loops without an item count of their own.
void ProgressPoll();

// The percentage the meter computes for item of count in from..to.
std::int32_t ProgressPercent(std::int32_t item, std::int32_t count, std::int32_t from,
                             std::int32_t to);

// True when the running export's worker thread has been asked to stop; false without settings,
// without a worker or while that thread is not running.
bool BreakRequested(const ExportSettings* settings);
