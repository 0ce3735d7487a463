#pragma once
#include <cstddef>
#include <cstdint>

#include "bsp/BSPPolygon.h"
#include "foundation/stack"

class BSPNode;
class BSPNodePool;
class BSPPolyObj;
class BSPView;
struct BSPPending;

// Insertions below this many nodes within one top-level call recurse; deeper ones are handed
// back to the caller's pending stack, so that one insertion's call depth stays bounded.
constexpr std::int32_t kBeamTreeDepthLimit = 100;

// A link to a subtree of the beam tree: empty, or owning the node below it and, through that
// node, everything under it. Deleting a link deletes its subtree without recursion, however deep.
//
// Assignment exists only so that links can sit in stacks: it deletes the target's subtree and
// leaves it empty, so no subtree is ever shared. Nodes are only assigned while their links are
// empty.
class BSPTree {
 public:
  BSPNode* node = nullptr;

  BSPTree() = default;
  ~BSPTree() { Clear(); }
  BSPTree(const BSPTree&) {}
  BSPTree& operator=(const BSPTree& other);

  // Deletes the subtree; the link is empty again.
  void Clear();
  // Deletes a whole tree made at an empty link by insertions (or by RelayoutBeamTree) at once:
  // all its nodes then come from the pool made for its root, which holds no other node, so the
  // pool goes back to the host whole, without a walk over the nodes. Any other tree or subtree
  // is deleted by Clear.
  void ClearWhole();

  // First pass: p goes down the tree to an empty place, where it becomes a node; on the way it
  // is cut by the beams and planes it meets, and every polygon found possibly hiding another is
  // recorded as its occluder. pending may be null (then the call recurses without limit); depth
  // counts the nodes passed within the top-level call.
  void Insert(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending, std::int32_t depth);
  // Second pass: the same walk, without marks; the pieces of p that reach an empty place are
  // appended to out (when given) before they become nodes.
  void InsertClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                     std::int32_t depth, Stack<BSPPolygon>* out);
  // The same two for a link of holder, a node of the tree: a node made at this link comes from
  // holder's pool. Without a holder (a root) it comes from a pool of its own.
  void Insert(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending, std::int32_t depth,
              const BSPNode* holder);
  void InsertClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                     std::int32_t depth, Stack<BSPPolygon>* out, const BSPNode* holder);

 private:
  // Empty link: a node for p from the pool of holder, the node this link belongs to (from a pool
  // of its own without one; out-of-memory flag on failure); else false, nothing done. The test
  // is inline, like the depth test below: it is made at every node a walk passes. The pool is
  // looked up only here, as it lies in the node's tail, away from what the walk reads.
  bool PlaceIfEmpty(const BSPPolygon& p, const BSPNode* holder) {
    if (node) return false;
    Place(p, holder);
    return true;
  }
  void Place(const BSPPolygon& p, const BSPNode* holder);
  // Beyond the depth limit (and with a pending stack) p is deferred to the pending stack. The
  // test is inline: it is made at every node a walk passes.
  bool DeferIfDeep(const BSPPolygon& p, Stack<BSPPending>* pending, std::int32_t depth,
                   std::int32_t kind) {
    if (!pending || depth <= kBeamTreeDepthLimit) return false;
    Defer(p, *pending, kind);
    return true;
  }
  void Defer(const BSPPolygon& p, Stack<BSPPending>& pending, std::int32_t kind);
};

// The beam plane of one edge of a node's polygon: through the eye and the edge, its normal
// pointing out of the beam, with the subtree of the region on its outer side.
struct BSPBeamPlane {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  BSPTree outside;

  BSPBeamPlane() = default;
  BSPBeamPlane(const BSPBeamPlane& other) = default;
  BSPBeamPlane& operator=(const BSPBeamPlane& other) = default;
  ~BSPBeamPlane() = default;  // the outside link deletes its subtree

  Point4 Plane() const { return Point4::Make(a, b, c, d); }
};

// What the marks and the coplanar rule ask of a node's polygon, and its plane.
struct BSPNodeFace {
  Point4 plane;
  BSPPolyObj* owner = nullptr;
  BSPPolygon* source = nullptr;
  std::int32_t index = -1;  // host polygon index
};

// The part of a node that a walk down the tree seldom reads: its face, the subtree in front of
// its polygon (only polygons inside every beam plane go there) and the pool its nodes come from
// (only where a node is made).
struct BSPNodeTail {
  BSPNodeFace face;
  BSPTree front;
  BSPNodePool* pool = nullptr;
};

// A node of the beam tree: a polygon (or piece) that reached an empty place, facing the eye; one
// beam plane per edge, in edge order; and the subtree inside the beam in front of the polygon.
//
// A node takes two blocks from its tree's pool: this head followed by the beam planes, and apart
// from them its tail (BSPNodeTail). The walk down the tree reads the plane count and then the
// beam planes with their outside links one after the other, and in a large tree it waits on
// memory for them. Only the polygons inside every beam plane (a few in a thousand steps) need
// the tail, so it lies elsewhere: the blocks the walk reads are then a third smaller for a
// triangle, and more of them fit in the processor's caches.
class BSPNode {
 public:
  std::int32_t planeCount = 0;
  // At least |d| of every beam plane when all their normals have a length squared of at most
  // 1 + 1e-9 (so BSPPolygon::ClearDistance holds for them); otherwise infinite.
  float offsetBound = 0.0f;

  // The node for p, with p's edges' beam planes, from pool (from a pool of its own when pool is
  // null). When the out-of-memory flag is already set, or there is room for the node but not for
  // its planes (which raises the flag), the node keeps no beam planes and so tests later polygons
  // against its plane only. Null when not even the node can be had.
  static BSPNode* Make(const BSPPolygon& p, BSPNodePool* pool);
  // A node like from, with the same planes and face but empty links, from pool (from a pool of
  // its own when pool is null). Null, with nothing reported, when the host has no room for it.
  static BSPNode* Clone(const BSPNode& from, BSPNodePool* pool);
  BSPNode(const BSPNode&) = delete;
  BSPNode& operator=(const BSPNode&) = delete;

  BSPBeamPlane* Planes() { return reinterpret_cast<BSPBeamPlane*>(this + 1); }
  const BSPBeamPlane* Planes() const { return reinterpret_cast<const BSPBeamPlane*>(this + 1); }
  BSPNodeTail* Tail() const { return reinterpret_cast<BSPNodeTail*>(tail_ & ~kEntered); }
  BSPNodeFace& Face() { return Tail()->face; }
  const BSPNodeFace& Face() const { return Tail()->face; }
  // The subtree inside the beam in front of the polygon.
  BSPTree& Front() { return Tail()->front; }
  const BSPTree& Front() const { return Tail()->front; }
  BSPNodePool* Pool() const { return Tail()->pool; }
  // Whether a polygon of the first pass has come inside every beam plane of this node. In a
  // scene of many overlapping layers most nodes are entered again and again, and a walk passing
  // one that was entered fetches its tail early; in most scenes few nodes ever are.
  bool Entered() const { return (tail_ & kEntered) != 0; }
  void MarkEntered() {
    if (!Entered()) tail_ |= kEntered;
  }
  // Bytes a node with n beam planes takes from its pool, tail included.
  static std::size_t BlockSize(std::int32_t n);
  // Bytes of the head and the n beam planes: what nodes carved one after the other lie apart.
  static std::size_t HeadAndPlanesSize(std::int32_t n);

  // First pass at this node: p through the beam planes, then its inner pieces against the plane.
  void NodePass(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending, std::int32_t depth);
  // Second pass at this node.
  void NodePassClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                       std::int32_t depth, Stack<BSPPolygon>* out);
  // A node pass that stops short of one step: when p leaves the beam whole through a plane
  // (and, in the second pass, when it lies in one), the insertion into that plane's outside
  // subtree is the pass's last step, and the link is answered for the caller to take it.
  // Otherwise the whole pass is done and the answer is null.
  // clearBase is p.ClearBase for the walk's eps, which the walk works out once.
  BSPTree* Pass(BSPPolygon& p, double clearBase, BSPView* view, Stack<BSPPending>* pending,
                std::int32_t depth);
  BSPTree* PassClipped(BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                       std::int32_t depth, Stack<BSPPolygon>* out);

  // The walk of p through beam planes e, e + 1, ...: pieces cut off outside a plane go into its
  // outside subtree. When p leaves through a plane whole (or, in the second pass, lies in it),
  // that plane's outside link is answered and the insertion there is left to the caller. What
  // stays inside every plane is appended to inner; with no inner list (the walk of a node pass,
  // from the first plane), the inner pieces go on against the node's plane here.
  BSPTree* EdgePass(BSPPolygon& p, double clearBase, BSPView* view, Stack<BSPPolygon>* inner,
                    std::int32_t e, Stack<BSPPending>* pending, std::int32_t depth);
  BSPTree* EdgePassClipped(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>* inner,
                           std::int32_t e, Stack<BSPPending>* pending, std::int32_t depth,
                           Stack<BSPPolygon>* out);

  // The walk's step at plane e when p does not lie wholly on one side of it: side 2 cuts p
  // there, the back part going on through the later planes and the front part into the plane's
  // outside subtree; side 0 (p seen edge-on) marks p hidden by the node's polygon and drops it.
  // With no inner list the inner pieces go on against the node's plane here.
  void CutOrDrop(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>* inner, std::int32_t e,
                 std::int8_t side, Stack<BSPPending>* pending, std::int32_t depth);
  // p inside every beam plane: appended to inner, or without one on against the node's plane.
  void Inside(BSPPolygon& p, BSPView* view, Stack<BSPPolygon>* inner, Stack<BSPPending>* pending,
              std::int32_t depth);
  // One inner piece q of p against this node's plane: the part in front goes on into the front
  // subtree; the first pass records which of p and the node polygon may hide the other.
  void PlaneStep(BSPPolygon& q, const BSPPolygon& p, BSPView* view, Stack<BSPPending>* pending,
                 std::int32_t depth);
  void PlaneStepClipped(BSPPolygon& q, BSPView* view, Stack<BSPPending>* pending,
                        std::int32_t depth, Stack<BSPPolygon>* out);

  // Deletes the whole subtree below root, root included, walking it as a list: no recursion
  // and no memory beyond the nodes themselves.
  static void DeleteSubtree(BSPNode* root);

 private:
  BSPNode() = default;
  ~BSPNode() { Tail()->~BSPNodeTail(); }
  // A node made around its tail (at least 8-aligned, so the lowest bit is free for kEntered).
  void SetTail(BSPNodeTail* tail) { tail_ = reinterpret_cast<std::uintptr_t>(tail); }
  // The node with n default beam planes in block, and its tail with face and pool in tailRoom,
  // both carved for it: what Make and Clone share.
  static BSPNode* Assemble(void* block, void* tailRoom, std::int32_t n, const BSPNodeFace& face,
                           BSPNodePool* pool);

  static constexpr std::uintptr_t kEntered = 1;
  std::uintptr_t tail_ = 0;  // the tail's address, with kEntered
  // offsetBound for the planes as they are now.
  void BoundOffsets();
};

// Kinds of deferred insertion.
constexpr std::int32_t kPendingFirstPass = 0;
constexpr std::int32_t kPendingSecondPass = 3;

// An insertion deferred at the depth limit: where it resumes and what it inserts.
struct BSPPending {
  BSPNode* node = nullptr;
  BSPPolygon polygon;
  std::int32_t kind = kPendingFirstPass;
};

// Runs the deferred insertions, last deferred first, each from its node with the depth count
// starting again at 0; the first pass's items poll the progress meter. Items of the second pass
// hand their visible pieces to out. Stops at once when the out-of-memory flag is set.
void DrainPending(Stack<BSPPending>& pending, BSPView* view, Stack<BSPPolygon>* out);

// The first visibility pass of a frame: the frustum-clipped polygons enter root largest
// projected area first, each as a copy turned to face the eye, with the deferred work drained
// after each. A cancel is asked for at every 1000th polygon; the out-of-memory flag ends the
// pass after the insertion that sees it. The clipped list is emptied at the end. Each time the
// number of polygons in the tree doubles, from 1024 on, the tree is laid out anew
// (bsp/BSPTreeLayout.h), as long as at least as many polygons remain to be inserted.
void BuildBeamTree(BSPTree& root, Stack<BSPPolygon>& clipped, BSPView* view);
