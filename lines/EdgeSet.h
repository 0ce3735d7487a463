#pragma once
#include <cstdint>

#include "bsp/BSPEdge.h"
#include "foundation/stack"
#include "lines/EdgeLine.h"
#include "lines/PieceIndex.h"

// A set of 3D line pieces that resolves every overlap of two pieces on one line: in cancel mode
// the stretches both cover vanish and only those covered once remain; in merge mode the doubly
// covered stretch remains once, at the average of the two. Pieces keep their ids, so polygon
// edges come back out with their flag words.
//
// The owner builds the set in place, sets mode and tolerance, adds pieces, resolves, exports and
// clears it.
class EdgeSet {
 public:
  static constexpr std::int32_t kMerge = 0;
  static constexpr std::int32_t kCancel = 1;

  Stack<EdgeLine> items;
  std::int32_t mode = kMerge;
  double tolerance = 0.0;  // per axis, for the on-line and end tests
  PieceIndex<EdgeLine> index;

  void Add(const EdgeLine& piece) { items.Push(piece); }
  void ResolveOverlaps();
  // Drops degenerate pieces, then appends the rest in order as edges (flag word = id, no beam
  // plane); the set keeps its pieces.
  void ExportLines(Stack<BSPEdge>& out);
  // Removes (unordered) every piece whose ends agree within 1e-5 on each axis.
  void DropDegenerate();

 private:
  // A set of two pieces resolved without the index; false, with nothing changed, when the walk
  // must do it.
  bool SettlePair();
  bool Resolve(std::int32_t slotF, std::int32_t slotG, const EdgeLine& f, const EdgeLine& g);
};

// Which of the sixteen ways G overlaps F (1 to 16, the first that holds), or 0 when the two share
// no stretch. Only meaningful for pieces on one line (both of G's ends on F's line, parallel).
int EdgeOverlapCase(const EdgeLine& f, const EdgeLine& g, double tol);
