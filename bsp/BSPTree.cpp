#include "bsp/BSPTree.h"

#include <cstddef>
#include <new>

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

bool BSPTree::PlaceIfEmpty(const BSPPolygon& p) {
  if (node) return false;
  node = BSPNode::Make(p);
  if (!node) SetOutOfMemory();  // p is lost from the tree
  return true;
}

bool BSPTree::DeferIfDeep(const BSPPolygon& p, Stack<BSPPending>* pending, std::int32_t depth,
                          std::int32_t kind) {
  if (!pending || depth <= kBeamTreeDepthLimit) return false;
  BSPPending item;
  item.node = node;
  item.polygon = p;
  item.kind = kind;
  pending->Push(item);
  return true;
}

// Most polygons leave most nodes whole through one beam plane, and that plane's outside subtree
// is where the walk goes on, as the node pass's last step: that step is taken by this loop, so a
// walk down a long chain of such nodes needs no deeper calls.
void BSPTree::Insert(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                     std::int32_t depth) {
  for (BSPTree* link = this; link; ++depth) {
    ProgressPoll();
    if (link->PlaceIfEmpty(p)) return;
    if (link->DeferIfDeep(p, pending, depth, kPendingFirstPass)) return;
    link = link->node->Pass(p, view, pending, depth + 1);
  }
}

void BSPTree::InsertClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                            std::int32_t depth, Stack<BSPPolygon>* out) {
  for (BSPTree* link = this; link; ++depth) {
    ProgressPoll();
    if (!link->node && out) out->Push(p);
    if (link->PlaceIfEmpty(p)) return;
    if (link->DeferIfDeep(p, pending, depth, kPendingSecondPass)) return;
    link = link->node->PassClipped(p, view, pending, depth + 1, out);
  }
}

BSPNode* BSPNode::Make(const BSPPolygon& p) {
  static_assert(sizeof(BSPNode) % alignof(BSPBeamPlane) == 0);
  const std::int32_t n = p.edges.count;
  if (n > 0 && !IsOutOfMemory()) {
    void* block = HostAlloc(sizeof(BSPNode) + sizeof(BSPBeamPlane) * static_cast<std::size_t>(n));
    if (block) return ::new (block) BSPNode(p, RoomBehind(block));
  }
  return new BSPNode(p);
}

BSPNode::BSPNode(const BSPPolygon& p, BSPBeamPlane* room) {
  CopyPolygon(p);
  FillPlanes(p, room);
}

BSPNode::BSPNode(const BSPPolygon& p) {
  CopyPolygon(p);
  const std::int32_t n = p.edges.count;
  if (n <= 0 || IsOutOfMemory()) return;
  void* block = HostAlloc(sizeof(BSPBeamPlane) * static_cast<std::size_t>(n));
  if (!block) {
    StackReport("stack", 237);  // as the planes' own stack would have
    SetOutOfMemory();
    return;
  }
  FillPlanes(p, static_cast<BSPBeamPlane*>(block));
}

void BSPNode::CopyPolygon(const BSPPolygon& p) { polygon.AssignAllButEdges(p); }

void BSPNode::FillPlanes(const BSPPolygon& p, BSPBeamPlane* room) {
  const std::int32_t n = p.edges.count;
  for (std::int32_t k = 0; k < n; ++k) {
    const Point4& q = p.edges.data[k].beamPlane;
    BSPBeamPlane* plane = ::new (static_cast<void*>(room + k)) BSPBeamPlane();
    plane->a = q.x;
    plane->b = q.y;
    plane->c = q.z;
    plane->d = q.w;
  }
  planes.data = room;
  planes.count = n;
}

BSPNode::~BSPNode() {
  // The subtrees go through the same list walk as any other deletion, so that deleting a node
  // never recurses.
  BSPNode* below = front.node;
  front.node = nullptr;
  for (std::int32_t k = 0; k < planes.count; ++k) {
    BSPNode* outside = planes.data[k].outside.node;
    planes.data[k].outside.node = nullptr;
    if (!outside) continue;
    // Chain the outside subtree in front of the others through the end of its front path.
    BSPNode* last = outside;
    while (last->front.node) last = last->front.node;
    last->front.node = below;
    below = outside;
  }
  DeleteSubtree(below);
  for (std::int32_t k = 0; k < planes.count; ++k) planes.data[k].~BSPBeamPlane();
  if (planes.data && planes.data != RoomBehind(this)) HostFree(planes.data);
  planes.data = nullptr;
  planes.count = 0;
}

// The nodes waiting for deletion form one list through their front links, starting at the
// current node. Before a node goes, each of its outside subtrees is spliced into the list right
// after it: the subtree's own front path is walked to its end, which then links to the rest.
// Every node lies on exactly one front path and that path is walked once, so the whole
// deletion takes time in proportion to the node count.
void BSPNode::DeleteSubtree(BSPNode* root) {
  BSPNode* current = root;
  while (current) {
    for (std::int32_t k = 0; k < current->planes.count; ++k) {
      BSPNode* outside = current->planes.data[k].outside.node;
      if (!outside) continue;
      current->planes.data[k].outside.node = nullptr;
      BSPNode* last = outside;
      while (last->front.node) last = last->front.node;
      last->front.node = current->front.node;
      current->front.node = outside;
    }
    BSPNode* next = current->front.node;
    current->front.node = nullptr;
    delete current;  // all its links are empty now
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
