#include "platform/hostapp/Memory.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace hostapp {
namespace {

// Each block carries its size in front, so the budget can follow the live total.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

std::mutex g_mutex;
std::int64_t g_countdown = 0;  // > 0: the allocation that brings it to 0 fails
std::size_t g_budget = std::numeric_limits<std::size_t>::max();
bool g_failAll = false;
std::int64_t g_live = 0;
std::size_t g_liveBytes = 0;
std::int64_t g_failed = 0;

bool ShouldFail(std::size_t size) {
  if (g_failAll) return true;
  if (g_countdown > 0 && --g_countdown == 0) return true;
  return size > g_budget || g_liveBytes > g_budget - size;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (ShouldFail(size) || size > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader)) {
    ++g_failed;
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    ++g_failed;
    return nullptr;
  }
  header->size = size;
  ++g_live;
  g_liveBytes += size;
  return header + 1;
}

void Release(void* block) {
  if (!block) return;
  auto* header = static_cast<BlockHeader*>(block) - 1;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_live;
    g_liveBytes -= header->size;
  }
  std::free(header);
}

void FailAllocationNumber(std::int64_t n) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_countdown = n > 0 ? n : 0;
}

void FailAboveBudget(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_budget = bytes;
}

void FailAllAllocations() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failAll = true;
}

void ResetAllocationFaults() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_countdown = 0;
  g_budget = std::numeric_limits<std::size_t>::max();
  g_failAll = false;
  g_failed = 0;
}

std::int64_t LiveAllocations() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_live;
}

std::size_t LiveAllocatedBytes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_liveBytes;
}

std::int64_t FailedAllocations() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_failed;
}

}  // namespace hostapp
