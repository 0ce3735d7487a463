#pragma once
#include <cstdint>

#include "foundation/stack"
#include "lines/PieceIndex.h"
#include "lines/Segment.h"

// A set of 3D line pieces without ids that resolves the overlaps of pieces on one line (merge
// mode keeps one of two overlapping pieces whole and of the other only what lies beyond it;
// cancel mode keeps only the stretches covered once) and subtracts its pieces from a list.
// End relations are tested on the feet of the ends on the other piece's line, so pieces that lie
// beside each other within the tolerance count as lying on one line.
class SegmentSet {
 public:
  static constexpr std::int32_t kMerge = 0;
  static constexpr std::int32_t kCancel = 1;  // any value but kMerge cancels

  Stack<Segment> items;
  std::int32_t mode = kMerge;
  double tolerance = 0.0;  // per axis, for the on-line and end tests
  PieceIndex<Segment> index;

  void Add(const Segment& piece) { items.Push(piece); }
  void ResolveOverlaps();
  // Replaces q by q minus every stretch the set's pieces cover: untouched pieces keep their
  // order, the remainders of cut ones follow in the order they were made. The set is unchanged.
  // When memory runs out on the way, q is left as it came.
  void SubtractFrom(Stack<LineSegment>& q);
  // Drops degenerate pieces, then appends the rest in order to out (not emptied first).
  void ExportLineSegments(Stack<LineSegment>& out);
  // Removes (unordered) every piece whose ends agree within 1e-5 on each axis.
  void DropDegenerate();
  // True when SubtractFrom with a set of the one piece f, on a list of the one piece g, is sure
  // to leave nothing: g has f's very ends (either way round), so f always finds it, and their
  // overlap case leaves no part of g. False says nothing; the subtraction must then be run.
  static bool TakesAwayWhole(const Segment& f, const Segment& g, double tol);

 private:
  bool Resolve(std::int32_t slotF, std::int32_t slotG, const Segment& f, const Segment& g, int c);
  bool Cut(Stack<Segment>& work, std::int32_t slotG, const Segment& f, const Segment& g, int c);
  static void Deliver(const Stack<Segment>& work, const PieceIndex<Segment>& live,
                      Stack<LineSegment>& q);
};

// Which of the sixteen ways G overlaps F (1 to 16, the first that holds), or 0 when the two share
// no stretch, judged on the feet of each piece's ends on the other's line.
int SegmentOverlapCase(const Segment& f, const Segment& g, double tol);
