#include "bsp/BSPTreeLayout.h"

#include <cstdint>
#include <cstring>

#include "bsp/BSPNodePool.h"
#include "bsp/BSPTree.h"
#include "host/HostGeneral.h"

namespace {

// A node still to be copied, and the link of its parent's copy that is to hold its copy.
struct PendingCopy {
  const BSPNode* from = nullptr;
  BSPTree* into = nullptr;
};

// The copy's work list, straight from the host: a refusal only means the tree keeps its layout,
// so it must not go through a stack, whose failed growth would end the export.
class CopyList {
 public:
  CopyList() = default;
  CopyList(const CopyList&) = delete;
  CopyList& operator=(const CopyList&) = delete;
  ~CopyList() { HostFree(items_); }

  bool Push(PendingCopy item) {
    if (count_ == capacity_ && !Grow()) return false;
    items_[count_++] = item;
    return true;
  }
  bool Empty() const { return count_ == 0; }
  PendingCopy Pop() { return items_[--count_]; }
  // The node that comes out k pops from now, or null.
  const BSPNode* Ahead(std::size_t k) const {
    return k < count_ ? items_[count_ - 1 - k].from : nullptr;
  }

 private:
  bool Grow() {
    const std::size_t capacity = capacity_ ? 2 * capacity_ : 256;
    auto* items = static_cast<PendingCopy*>(HostAlloc(capacity * sizeof(PendingCopy)));
    if (!items) return false;
    if (count_ > 0) std::memcpy(items, items_, count_ * sizeof(PendingCopy));
    HostFree(items_);
    items_ = items;
    capacity_ = capacity;
    return true;
  }

  PendingCopy* items_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace

bool RelayoutBeamTree(BSPTree& root) {
  if (!root.node) return true;
  BSPTree copy;
  BSPNodePool* pool = nullptr;
  CopyList todo;
  bool whole = todo.Push(PendingCopy{root.node, &copy});
  while (whole && !todo.Empty()) {
    const PendingCopy item = todo.Pop();
    BSPNode* node = BSPNode::Clone(*item.from, pool);
    if (!node) {
      whole = false;
      break;
    }
    pool = node->Pool();
    item.into->node = node;
    // Pushed last to first, so that the first plane's outside comes out next.
    if (item.from->Front().node)
      whole = todo.Push(PendingCopy{item.from->Front().node, &node->Front()});
    const BSPBeamPlane* planes = item.from->Planes();
    for (std::int32_t k = item.from->planeCount - 1; whole && k >= 0; --k) {
      if (planes[k].outside.node)
        whole = todo.Push(PendingCopy{planes[k].outside.node, &node->Planes()[k].outside});
    }
    // The old nodes lie scattered: the next few to be copied are fetched while this one is.
    for (std::size_t k = 0; k < 4; ++k) __builtin_prefetch(todo.Ahead(k));
  }
  if (!whole) return false;  // the partial copy goes with the local link; the tree is untouched
  // The local link takes the old nodes with it, all at once.
  BSPNode* old = root.node;
  root.node = copy.node;
  copy.node = old;
  copy.ClearWhole();
  return true;
}
