/*
 * Freed edge arrays are kept in per-size singly linked lists that run through the freed blocks
 * themselves. The lists are reached through a thread-local pointer that each EdgeStorageScope sets
 * on entry and restores on exit. Take pops from the current pool's list for the slot count and
 * Give pushes onto it, and both fall back to the host allocator.
 */
#include "bsp/EdgeStoragePool.h"

#include <new>

#include "host/HostGeneral.h"

namespace {

thread_local EdgeStoragePool* g_current = nullptr;

// A slot count of zero or above kLargestKept is never kept, so kept_ and keptCount_ are only
// indexed within their bounds.
bool Keepable(std::int32_t slots) {
  return slots > 0 && slots <= EdgeStoragePool::kLargestKept;
}

}  // namespace

EdgeStorageScope::EdgeStorageScope() : outer_(g_current) { g_current = &pool_; }

EdgeStorageScope::~EdgeStorageScope() { g_current = outer_; }

void* EdgeStoragePool::Take(std::size_t bytes, std::int32_t slots) {
  EdgeStoragePool* pool = g_current;
  if (pool && Keepable(slots) && pool->kept_[slots]) {
    KeptBlock* block = pool->kept_[slots];
    pool->kept_[slots] = block->next;
    --pool->keptCount_[slots];
    return block;
  }
  return HostAlloc(bytes);
}

void EdgeStoragePool::Give(void* block, std::int32_t slots) {
  if (!block) return;
  EdgeStoragePool* pool = g_current;
  if (pool && Keepable(slots) && pool->keptCount_[slots] < kKeptPerSize) {
    // The block's own first bytes hold the link, so keeping a block costs no extra memory; this
    // needs every kept block to be at least pointer-sized.
    pool->kept_[slots] = ::new (block) KeptBlock{pool->kept_[slots]};
    ++pool->keptCount_[slots];
    return;
  }
  HostFree(block);
}

void EdgeStoragePool::Release() {
  for (std::int32_t size = 0; size <= kLargestKept; ++size) {
    while (KeptBlock* block = kept_[size]) {
      kept_[size] = block->next;
      HostFree(block);
    }
    keptCount_[size] = 0;
  }
}
