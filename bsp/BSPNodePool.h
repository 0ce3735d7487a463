#pragma once
#include <cstddef>
#include <cstdint>

// Host memory for the nodes of one beam tree. Nodes are carved one after the other from chunks
// taken from the host, each chunk twice the size of the one before (up to a limit), so that a
// small tree costs one small block, a large one a few large ones, and nodes made one after the
// other lie side by side. A node's rarely read part is carved from the other end of the chunk,
// so that it does not lie between them. The room of a released node is not reused: the pool
// hands all its chunks back when its last node is released.
//
// The pool itself lives at the head of its first chunk.
class BSPNodePool {
 public:
  // Bytes of a first chunk that go to the pool's own bookkeeping.
  static std::size_t Overhead();

  // A pool whose first chunk has room for at least one block of `bytes`; null when the host has
  // no room for that.
  static BSPNodePool* Create(std::size_t bytes);

  // Room for one node of `bytes` from the front of a chunk and `tailBytes` (both multiples of 8)
  // from its back, put in *tail; the node counts as live until Release. From the current chunk,
  // else from a new one. Null when the host has no room for a new chunk.
  void* Carve(std::size_t bytes, std::size_t tailBytes, void** tail);
  // One live node fewer; with the last one the pool frees its chunks and itself.
  void Release();
  // Frees a pool that holds no live node (one whose first carving failed).
  void DestroyIfEmpty();
  // Frees the pool with every node it holds, live or not, without looking at them: for the
  // pool of a tree that goes whole (BSPTree::ClearWhole). Nodes hold nothing but links to
  // other nodes, so nothing else is to be undone.
  void DestroyWithNodes();

  BSPNodePool(const BSPNodePool&) = delete;
  BSPNodePool& operator=(const BSPNodePool&) = delete;

 private:
  struct Chunk {
    Chunk* next;
    std::size_t size;
  };

  BSPNodePool() = default;
  ~BSPNodePool() = default;
  // A new current chunk with room for `bytes` behind its header.
  bool Grow(std::size_t bytes);
  void Destroy();

  Chunk* first_ = nullptr;  // the chunk holding the pool
  Chunk* last_ = nullptr;
  char* free_ = nullptr;  // the unused middle of the current chunk, from free_ to end_
  char* end_ = nullptr;
  std::size_t nextSize_ = 0;
  std::int64_t live_ = 0;
};
