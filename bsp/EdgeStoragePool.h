#pragma once
#include <cstddef>
#include <cstdint>

// Recycles the small edge arrays of polygons while a frame of the hidden-surface renderer runs.
// Its beam tree cuts and copies polygons by the million, and each piece would otherwise take a
// fresh block from the host and give it back moments later.
//
// Every block comes from the host allocator. While a scope (EdgeStorageScope) is open on the
// thread, an array of up to kLargestKept edges that is given back is kept for the next array of
// its size (up to kKeptPerSize of each size); the scope's end gives all kept blocks back to the
// host. Outside a scope, and for larger arrays, blocks go straight to the host and back.
class EdgeStoragePool {
 public:
  static constexpr std::int32_t kLargestKept = 8;
  static constexpr std::int32_t kKeptPerSize = 1024;

  EdgeStoragePool() = default;
  ~EdgeStoragePool() { Release(); }
  EdgeStoragePool(const EdgeStoragePool&) = delete;
  EdgeStoragePool& operator=(const EdgeStoragePool&) = delete;

  // A block of `bytes` for `slots` edges: a kept one of that size, else the host's (null when
  // the host has none).
  static void* Take(std::size_t bytes, std::int32_t slots);
  // Gives back a block that Take (or the host allocator) made for `slots` edges.
  static void Give(void* block, std::int32_t slots);

 private:
  struct KeptBlock {
    KeptBlock* next;
  };

  void Release();

  KeptBlock* kept_[kLargestKept + 1] = {};
  std::int32_t keptCount_[kLargestKept + 1] = {};
};

// Makes a pool of its own the thread's for its lifetime, on the stack; the end gives every block
// the pool kept back to the host. Scopes may nest; the outer pool is current again afterwards.
class EdgeStorageScope {
 public:
  EdgeStorageScope();
  ~EdgeStorageScope();
  EdgeStorageScope(const EdgeStorageScope&) = delete;
  EdgeStorageScope& operator=(const EdgeStorageScope&) = delete;

 private:
  EdgeStoragePool pool_;
  EdgeStoragePool* outer_;
};
