#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "foundation/stack"

// Unit directions filed under ids, in trees of cones (one tree per group the user files), each
// direction live until it is removed. A search visits the live directions of one tree whose dot
// product with a query direction may be as small as the best the user has found so far, and
// skips the cones that cannot hold one: where many pieces leave one point, finding the most
// nearly opposite of them costs about the logarithm of their number instead of all of them.
// Cones rather than boxes: the directions of a fan lie on a circle, and a box around an arc of it
// reaches far off the circle, so boxes far from the answer could not be told from it.
class DirectionTree {
 public:
  // Makes room for the ids 0 .. idCount - 1. False when memory runs out.
  bool Init(std::int32_t idCount);
  // Files the n directions with their ids as one tree; answers its root, or -1 when memory runs
  // out. Every id is filed at most once over all trees.
  std::int32_t AddTree(const DVector* directions, const std::int32_t* ids, std::int32_t n);
  // Takes an id's direction out of its tree; an id never filed is ignored.
  void Remove(std::int32_t id);

  // Calls visit(id, direction) for the live directions of the tree at root that may have a dot
  // product with u of at most bound() (asked again before every cone), and perhaps for some
  // others. The user computes each dot product itself and keeps the best.
  template <typename Bound, typename Visit>
  void Search(std::int32_t root, const DVector& u, Bound&& bound, Visit&& visit) {
    const double length = Length(u);
    pending_.count = 0;
    pending_.Push(Pending{root, LowerBound(nodes_.data[root], u, length)});
    while (pending_.count > 0) {
      const Pending at = pending_.data[--pending_.count];
      if (live_.data[at.node] == 0 || at.bound > bound() + kMargin) continue;
      const Node& node = nodes_.data[at.node];
      if (node.left < 0) {
        for (std::int32_t k = node.begin; k < node.end; ++k) {
          const Slot& slot = slots_.data[k];
          if (slot.alive) visit(slot.id, slot.direction);
        }
        continue;
      }
      // The nearer cone is looked at first, so that the farther one is more often skipped. Each
      // waits with its bound, which is worked out once.
      const Pending left{node.left, LowerBound(nodes_.data[node.left], u, length)};
      const Pending right{node.right, LowerBound(nodes_.data[node.right], u, length)};
      const bool leftFirst = left.bound <= right.bound;
      pending_.Push(leftFirst ? right : left);  // Init made room for the deepest walk
      pending_.Push(leftFirst ? left : right);
    }
  }

 private:
  // Far above the rounding of a dot product of unit vectors, far below any difference that
  // matters: a cone is skipped only when it surely holds nothing as good as the best.
  static constexpr double kMargin = 1e-9;
  // Each cone is widened by this angle, far beyond the rounding of its angle.
  static constexpr double kWidening = 1e-9;
  static constexpr std::int32_t kLeafSize = 8;

  struct Node {
    DVector axis;  // unit, or (0, 0, 0) for a cone that may hold every direction
    // The cosine and sine of the half angle round the axis that holds every direction of the
    // node (-1 and 0 for a cone that holds them all).
    double cosAngle = -1.0, sinAngle = 0.0;
    bool hasZero = false;  // a zero direction (a piece of no length) is among them
    std::int32_t begin = 0, end = 0;  // its slots
    std::int32_t left = -1, right = -1;
  };

  // A filed direction with its id; a leaf's slots lie together, so a search reads each once.
  struct Slot {
    DVector direction;
    std::int32_t id = 0;
    std::int32_t alive = 1;
  };

  // Where an id is filed: its slot (-1 when not filed) and its leaf, read together by a removal.
  struct Filing {
    std::int32_t slot = -1;
    std::int32_t leaf = 0;
  };

  // A cone waiting to be looked at, with the least dot product with u it may hold.
  struct Pending {
    std::int32_t node = 0;
    double bound = 0.0;
  };

  // The least dot product with u, of length `length`, that a direction of the node may have.
  static double LowerBound(const Node& node, const DVector& u, double length);
  std::int32_t Build(std::int32_t begin, std::int32_t end, std::int32_t parent);

  Stack<Node> nodes_;
  // Per node, apart from the nodes so that a removal's walk reads few cache lines: the node
  // above it (-1 for a root), and for a leaf how many live directions it holds, for any other
  // node how many of its two children still hold one. A removal walks up only as far as nodes
  // become empty, so over a tree's life it reads each node once rather than the whole path each
  // time.
  Stack<std::int32_t> parent_;
  Stack<std::int32_t> live_;
  Stack<Slot> slots_;     // grouped by node
  Stack<Filing> filed_;   // per id
  Stack<Pending> pending_;
};
