#include "platform/hostapp/Memory.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace hostapp {
namespace {

// Each block carries its size in front, so the budget can follow the live total.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

// Plain atomics rather than a lock: the renderers allocate and release millions of small blocks
// per export, and a lock around each one shows in their profiles. The fault settings are set
// while no export runs, so the counters need no ordering among themselves.
std::atomic<std::int64_t> g_countdown{0};  // > 0: the allocation that brings it to 0 fails
std::atomic<std::size_t> g_budget{std::numeric_limits<std::size_t>::max()};
std::atomic<bool> g_failAll{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::size_t> g_liveBytes{0};
std::atomic<std::int64_t> g_failed{0};

constexpr auto kRelaxed = std::memory_order_relaxed;

// Counts this allocation down; true for the one that reaches 0.
bool CountdownEnds() {
  std::int64_t left = g_countdown.load(kRelaxed);
  while (left > 0 && !g_countdown.compare_exchange_weak(left, left - 1, kRelaxed)) {
  }
  return left == 1;
}

bool ShouldFail(std::size_t size) {
  if (g_failAll.load(kRelaxed)) return true;
  if (CountdownEnds()) return true;
  const std::size_t budget = g_budget.load(kRelaxed);
  return size > budget || g_liveBytes.load(kRelaxed) > budget - size;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (ShouldFail(size) || size > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader)) {
    g_failed.fetch_add(1, kRelaxed);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    g_failed.fetch_add(1, kRelaxed);
    return nullptr;
  }
  header->size = size;
  g_live.fetch_add(1, kRelaxed);
  g_liveBytes.fetch_add(size, kRelaxed);
  return header + 1;
}

void Release(void* block) {
  if (!block) return;
  auto* header = static_cast<BlockHeader*>(block) - 1;
  g_live.fetch_sub(1, kRelaxed);
  g_liveBytes.fetch_sub(header->size, kRelaxed);
  std::free(header);
}

void FailAllocationNumber(std::int64_t n) { g_countdown.store(n > 0 ? n : 0); }

void FailAboveBudget(std::size_t bytes) { g_budget.store(bytes); }

void FailAllAllocations() { g_failAll.store(true); }

void ResetAllocationFaults() {
  g_countdown.store(0);
  g_budget.store(std::numeric_limits<std::size_t>::max());
  g_failAll.store(false);
  g_failed.store(0);
}

std::int64_t LiveAllocations() { return g_live.load(); }

std::size_t LiveAllocatedBytes() { return g_liveBytes.load(); }

std::int64_t FailedAllocations() { return g_failed.load(); }

}  // namespace hostapp
