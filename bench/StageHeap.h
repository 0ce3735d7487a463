#pragma once
// The heap a stage adds at its highest: the most host memory live at any moment while the stage
// runs, less what was live when it started. The benchmarks serve the plug-in the host's own
// table with the allocation entry wrapped, so that every block handed out updates the mark.
#include <cstddef>

#include "host/HostServices.h"
#include "host/abi/GeneralServices.h"
#include "host/abi/ServiceTable.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/ServiceTable.h"

namespace stageheap {

inline std::size_t& HighWater() {
  static std::size_t mark = 0;
  return mark;
}

inline void* AllocateMarked(std::size_t size) {
  void* block = hostapp::Allocate(size);
  const std::size_t live = hostapp::LiveAllocatedBytes();
  if (live > HighWater()) HighWater() = live;
  return block;
}

// The host's table with the marking allocator; installed in place of the plain one.
inline const HostServiceTable& MarkedServiceTable() {
  static const HostGeneralServices general = [] {
    HostGeneralServices g = *hostapp::ServiceTable().general;
    g.Alloc = AllocateMarked;
    return g;
  }();
  static const HostServiceTable table = [] {
    HostServiceTable t = hostapp::ServiceTable();
    t.general = &general;
    return t;
  }();
  return table;
}

// Raises peak to the most bytes the stage added over the live total at its start.
class StageHeapMark {
 public:
  explicit StageHeapMark(std::size_t& peak) : peak_(peak), from_(hostapp::LiveAllocatedBytes()) {
    HighWater() = from_;
  }
  ~StageHeapMark() {
    const std::size_t added = HighWater() - from_;
    if (added > peak_) peak_ = added;
  }
  StageHeapMark(const StageHeapMark&) = delete;
  StageHeapMark& operator=(const StageHeapMark&) = delete;

 private:
  std::size_t& peak_;
  std::size_t from_;
};

}  // namespace stageheap
