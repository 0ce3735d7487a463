#include "bsp/BSPTree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "bsp/BSPNodePool.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"

BSPTree& BSPTree::operator=(const BSPTree& other) {
  if (&other != this) Clear();
  return *this;
}

void BSPTree::Clear() {
  BSPNode* root = node;
  node = nullptr;
  BSPNode::DeleteSubtree(root);
}

void BSPTree::ClearWhole() {
  BSPNode* root = node;
  node = nullptr;
  if (root) root->Pool()->DestroyWithNodes();
}

void BSPTree::Place(const BSPPolygon& p, const BSPNode* holder) {
  node = BSPNode::Make(p, holder ? holder->Pool() : nullptr);
  if (!node) SetOutOfMemory();  // p is lost from the tree
}

void BSPTree::Defer(const BSPPolygon& p, Stack<BSPPending>& pending, std::int32_t kind) {
  BSPPending item;
  item.node = node;
  item.polygon = p;
  item.kind = kind;
  pending.Push(item);
}

void BSPTree::Insert(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                     std::int32_t depth) {
  Insert(p, view, pending, depth, nullptr);
}

void BSPTree::InsertClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                            std::int32_t depth, Stack<BSPPolygon>* out) {
  InsertClipped(p, view, pending, depth, out, nullptr);
}

void BSPTree::InsertClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                            std::int32_t depth, Stack<BSPPolygon>* out,
                            const BSPNode* holder) {
  ProgressPoll();
  for (BSPTree* link = this; link; ++depth) {
    if (!link->node && out) out->Push(p);
    if (link->PlaceIfEmpty(p, holder)) return;
    if (link->DeferIfDeep(p, pending, depth, kPendingSecondPass)) return;
    holder = link->node;
    link = link->node->PassClipped(p, view, pending, depth + 1, out);
  }
}

std::size_t BSPNode::HeadAndPlanesSize(std::int32_t n) {
  static_assert(sizeof(BSPNode) % alignof(BSPBeamPlane) == 0);
  static_assert(sizeof(BSPNode) % 8 == 0 && sizeof(BSPBeamPlane) % 8 == 0 &&
                sizeof(BSPNodeTail) % 8 == 0 && alignof(BSPNodeTail) <= 8);
  return sizeof(BSPNode) + sizeof(BSPBeamPlane) * static_cast<std::size_t>(n);
}

std::size_t BSPNode::BlockSize(std::int32_t n) {
  return HeadAndPlanesSize(n) + sizeof(BSPNodeTail);
}

namespace {

// Room for a node with n beam planes and its tail from pool, or null.
void* CarveNode(BSPNodePool* pool, std::int32_t n, void** tail) {
  return pool->Carve(BSPNode::HeadAndPlanesSize(n), sizeof(BSPNodeTail), tail);
}

}  // namespace

BSPNode* BSPNode::Assemble(void* block, void* tailRoom, std::int32_t n, const BSPNodeFace& face,
                           BSPNodePool* pool) {
  BSPNode* node = ::new (block) BSPNode();
  node->planeCount = n;
  BSPNodeTail* tail = ::new (tailRoom) BSPNodeTail();
  tail->face = face;
  tail->pool = pool;
  node->SetTail(tail);
  BSPBeamPlane* planes = node->Planes();
  for (std::int32_t k = 0; k < n; ++k) ::new (static_cast<void*>(planes + k)) BSPBeamPlane();
  return node;
}

BSPNode* BSPNode::Make(const BSPPolygon& p, BSPNodePool* pool) {
  const std::int32_t wanted = p.edges.count > 0 && !IsOutOfMemory() ? p.edges.count : 0;
  BSPNodePool* own = nullptr;
  if (!pool) {
    own = BSPNodePool::Create(BlockSize(wanted));
    if (!own && wanted > 0) own = BSPNodePool::Create(BlockSize(0));
    if (!own) return nullptr;
    pool = own;
  }
  std::int32_t n = wanted;
  void* tailRoom = nullptr;
  void* block = CarveNode(pool, n, &tailRoom);
  if (!block && n > 0) {
    n = 0;
    block = CarveNode(pool, 0, &tailRoom);
    if (block) {
      StackReport("stack", 237);  // as a stack of the planes would have
      SetOutOfMemory();
    }
  }
  if (!block) {
    if (own) own->DestroyIfEmpty();
    return nullptr;
  }
  BSPNodeFace face;
  face.plane = p.plane;
  face.owner = p.owner;
  face.source = p.source;
  face.index = p.index;
  BSPNode* node = Assemble(block, tailRoom, n, face, pool);
  BSPBeamPlane* planes = node->Planes();
  for (std::int32_t k = 0; k < n; ++k) {
    const Point4& q = p.edges.data[k].beamPlane;
    BSPBeamPlane* plane = planes + k;
    plane->a = q.x;
    plane->b = q.y;
    plane->c = q.z;
    plane->d = q.w;
  }
  node->BoundOffsets();
  return node;
}

void BSPNode::BoundOffsets() {
  constexpr float kNone = std::numeric_limits<float>::infinity();
  double largest = 0.0;
  const BSPBeamPlane* planes = Planes();
  for (std::int32_t k = 0; k < planeCount; ++k) {
    const BSPBeamPlane& q = planes[k];
    // Written so that a coefficient that is not a number fails the tests too.
    if (!(q.a * q.a + q.b * q.b + q.c * q.c <= 1.0 + 1e-9) || !(std::abs(q.d) <= 1e30)) {
      offsetBound = kNone;
      return;
    }
    largest = std::max(largest, std::abs(q.d));
  }
  // Rounded up to the next float where the conversion rounds down.
  float bound = static_cast<float>(largest);
  if (static_cast<double>(bound) < largest) bound = std::nextafter(bound, kNone);
  offsetBound = bound;
}

BSPNode* BSPNode::Clone(const BSPNode& from, BSPNodePool* pool) {
  const std::int32_t n = from.planeCount;
  const std::size_t bytes = BlockSize(n);
  BSPNodePool* own = pool ? nullptr : BSPNodePool::Create(bytes);
  if (!pool && !own) return nullptr;
  void* tailRoom = nullptr;
  void* block = CarveNode(pool ? pool : own, n, &tailRoom);
  if (!block) {
    if (own) own->DestroyIfEmpty();
    return nullptr;
  }
  BSPNode* node = Assemble(block, tailRoom, n, from.Face(), pool ? pool : own);
  node->offsetBound = from.offsetBound;
  if (from.Entered()) node->MarkEntered();
  const BSPBeamPlane* source = from.Planes();
  BSPBeamPlane* planes = node->Planes();
  for (std::int32_t k = 0; k < n; ++k) {
    BSPBeamPlane* plane = planes + k;
    plane->a = source[k].a;
    plane->b = source[k].b;
    plane->c = source[k].c;
    plane->d = source[k].d;
  }
  return node;
}

// The nodes waiting for deletion form one list through their front links, starting at the
// current node. Before a node goes, each of its outside subtrees is spliced into the list right
// after it: the subtree's own front path is walked to its end, which then links to the rest.
// Every node lies on exactly one front path and that path is walked once, so the whole
// deletion takes time in proportion to the node count.
void BSPNode::DeleteSubtree(BSPNode* root) {
  BSPNode* current = root;
  while (current) {
    BSPBeamPlane* planes = current->Planes();
    for (std::int32_t k = 0; k < current->planeCount; ++k) {
      BSPNode* outside = planes[k].outside.node;
      if (!outside) continue;
      planes[k].outside.node = nullptr;
      BSPNode* last = outside;
      while (last->Front().node) last = last->Front().node;
      last->Front().node = current->Front().node;
      current->Front().node = outside;
    }
    BSPNode* next = current->Front().node;
    current->Front().node = nullptr;
    // All its links are empty now.
    for (std::int32_t k = 0; k < current->planeCount; ++k) planes[k].~BSPBeamPlane();
    BSPNodePool* pool = current->Pool();
    current->~BSPNode();
    pool->Release();
    current = next;
  }
}

void DrainPending(Stack<BSPPending>& pending, BSPView* view, Stack<BSPPolygon>* out) {
  while (pending.count > 0 && !IsOutOfMemory()) {
    BSPPending item = pending.Pop();
    if (!item.node) continue;
    if (item.kind == kPendingFirstPass) {
      ProgressPoll();
      item.node->NodePass(item.polygon, view, &pending, 0);
    } else if (item.kind == kPendingSecondPass) {
      item.node->NodePassClipped(item.polygon, view, &pending, 0, out);
    }
  }
}
