#include "export/OutOfMemory.h"

#include <atomic>

namespace {
// Written by the worker, read by the worker; atomic only so that a test thread may look.
std::atomic<std::int32_t> g_outOfMemory{0};
}  // namespace

void SetOutOfMemory() { g_outOfMemory.store(1, std::memory_order_relaxed); }
void ClearOutOfMemory() { g_outOfMemory.store(0, std::memory_order_relaxed); }
std::int32_t IsOutOfMemory() { return g_outOfMemory.load(std::memory_order_relaxed); }
