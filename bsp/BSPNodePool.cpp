/*
 * Hands out node memory from host chunks kept in a linked list. The first chunk also holds the
 * pool itself. Carve takes bytes from the front and the back of the current chunk, and calls Grow
 * to add a larger chunk when the space between them is too small. Release counts live nodes down
 * to zero, and then Destroy frees every chunk.
 */
#include "bsp/BSPNodePool.h"

#include <algorithm>
#include <new>

#include "host/HostGeneral.h"

namespace {

// Enough for the few dozen nodes of a typical second-pass tree.
constexpr std::size_t kFirstChunk = 4096;
// Cap on a chunk's size, 4 MiB. Doubling from 4096 reaches it after ten steps.
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

// Rounds up to a multiple of 16, so 20 becomes 32 and 32 stays 32. This keeps the pool and the
// first carving at 16-byte offsets from the block's start.
constexpr std::size_t RoundUp(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

}  // namespace

std::size_t BSPNodePool::Overhead() {
  return RoundUp(sizeof(Chunk)) + RoundUp(sizeof(BSPNodePool));
}

BSPNodePool* BSPNodePool::Create(std::size_t bytes) {
  // A generous first chunk when the host has room for it, else just the room asked for.
  std::size_t size = std::max(kFirstChunk, Overhead() + bytes);
  void* block = HostAlloc(size);
  // Retries with the exact size, but only when the first try asked for more than that.
  if (!block && size > Overhead() + bytes) {
    size = Overhead() + bytes;
    block = HostAlloc(size);
  }
  if (!block) return nullptr;
  Chunk* chunk = static_cast<Chunk*>(block);
  chunk->next = nullptr;
  chunk->size = size;
  BSPNodePool* pool = ::new (static_cast<char*>(block) + RoundUp(sizeof(Chunk))) BSPNodePool();
  pool->first_ = chunk;
  pool->last_ = chunk;
  pool->free_ = static_cast<char*>(block) + Overhead();
  pool->end_ = static_cast<char*>(block) + size;
  // For example, a first chunk of 4096 bytes makes the next one 8192.
  pool->nextSize_ = std::min(2 * std::max(size, kFirstChunk), kLargestChunk);
  return pool;
}

bool BSPNodePool::Grow(std::size_t bytes) {
  const std::size_t header = RoundUp(sizeof(Chunk));
  std::size_t size = std::max(nextSize_, header + bytes);
  void* block = HostAlloc(size);
  if (!block && size > header + bytes) {
    size = header + bytes;
    block = HostAlloc(size);
  }
  if (!block) return false;
  Chunk* chunk = static_cast<Chunk*>(block);
  chunk->next = nullptr;
  chunk->size = size;
  last_->next = chunk;
  last_ = chunk;
  free_ = static_cast<char*>(block) + header;
  end_ = static_cast<char*>(block) + size;
  // Doubles the planned size even when the fallback took less, so the next request still grows.
  nextSize_ = std::min(2 * nextSize_, kLargestChunk);
  return true;
}

void* BSPNodePool::Carve(std::size_t bytes, std::size_t tailBytes, void** tail) {
  const std::size_t all = bytes + tailBytes;
  // When the space is too small, the rest of the current chunk stays unused, and a fresh chunk
  // takes the whole request.
  if (static_cast<std::size_t>(end_ - free_) < all && !Grow(all)) return nullptr;
  void* room = free_;
  free_ += bytes;
  end_ -= tailBytes;
  *tail = end_;
  ++live_;
  return room;
}

void BSPNodePool::Release() {
  if (--live_ == 0) Destroy();
}

void BSPNodePool::DestroyIfEmpty() {
  if (live_ == 0) Destroy();
}

void BSPNodePool::DestroyWithNodes() { Destroy(); }

void BSPNodePool::Destroy() {
  // The first chunk holds the pool, so it goes last.
  Chunk* first = first_;
  Chunk* chunk = first->next;
  while (chunk) {
    Chunk* next = chunk->next;
    HostFree(chunk);
    chunk = next;
  }
  this->~BSPNodePool();
  HostFree(first);
}
