#include "bsp/BSPTree.h"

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
  node = new BSPNode(p);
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

void BSPTree::Insert(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                     std::int32_t depth) {
  ProgressPoll();
  if (PlaceIfEmpty(p)) return;
  if (DeferIfDeep(p, pending, depth, kPendingFirstPass)) return;
  node->NodePass(p, view, pending, depth + 1);
}

void BSPTree::InsertClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                            std::int32_t depth, Stack<BSPPolygon>* out) {
  ProgressPoll();
  if (!node && out) out->Push(p);
  if (PlaceIfEmpty(p)) return;
  if (DeferIfDeep(p, pending, depth, kPendingSecondPass)) return;
  node->NodePassClipped(p, view, pending, depth + 1, out);
}

BSPNode::BSPNode(const BSPPolygon& p) : polygon(p) {
  planes.Reserve(p.edges.count);
  if (IsOutOfMemory()) return;
  for (std::int32_t k = 0; k < p.edges.count; ++k) {
    const Point4& q = p.edges.data[k].beamPlane;
    BSPBeamPlane plane;
    plane.a = q.x;
    plane.b = q.y;
    plane.c = q.z;
    plane.d = q.w;
    planes.Push(plane);
  }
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
