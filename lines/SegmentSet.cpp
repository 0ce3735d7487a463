#include "lines/SegmentSet.h"

#include "export/OutOfMemory.h"
#include "export/Progress.h"

namespace {

constexpr double kDegenerateEnds = 1e-5;

// How far (per axis, with room to spare) a point of one piece can lie from the other when the
// two overlap: a foot inside the other piece lies within about 3.7 tolerances of the end it
// comes from, given both lines within the tolerance of each other and less than 26 degrees apart.
constexpr double kReachInTolerances = 4.0;

// At most two pieces.
struct Remainders {
  Segment pieces[2];
  int count = 0;

  void Add(const DVector& a, const DVector& b) { pieces[count++] = Segment::FromPoints(a, b); }
};

// What is left of F where G covers it, for the cases that cut F.
void AddPartOfF(int c, const Segment& f, const Segment& g, Remainders& out) {
  switch (c) {
    case 3: {
      const bool same = f.IsSameDirection(g);
      out.Add(f.p0, f.Project(same ? g.p0 : g.p1));
      out.Add(f.Project(same ? g.p1 : g.p0), f.p1);
      break;
    }
    case 5:
    case 15:
      out.Add(f.Project(g.p1), f.p1);
      break;
    case 6:
    case 16:
      out.Add(f.Project(g.p0), f.p1);
      break;
    case 7:
    case 13:
      out.Add(f.p0, f.Project(g.p0));
      break;
    case 8:
    case 14:
      out.Add(f.p0, f.Project(g.p1));
      break;
    default:
      break;
  }
}

// What is left of G where F covers it, for the cases that cut G.
void AddPartOfG(int c, const Segment& f, const Segment& g, Remainders& out) {
  switch (c) {
    case 4: {
      const bool same = f.IsSameDirection(g);
      out.Add(g.p0, g.Project(same ? f.p0 : f.p1));
      out.Add(g.Project(same ? f.p1 : f.p0), g.p1);
      break;
    }
    case 9:
    case 13:
      out.Add(g.Project(f.p1), g.p1);
      break;
    case 10:
    case 14:
      out.Add(g.p0, g.Project(f.p1));
      break;
    case 11:
    case 15:
      out.Add(g.p0, g.Project(f.p0));
      break;
    case 12:
    case 16:
      out.Add(g.Project(f.p0), g.p1);
      break;
    default:
      break;
  }
}

// Pushes the pieces; when one cannot be stored, takes back those that were and answers false.
bool PushAll(Stack<Segment>& work, const Remainders& r) {
  const std::int32_t first = work.count;
  for (int k = 0; k < r.count; ++k) work.Push(r.pieces[k]);
  if (work.count == first + r.count) return true;
  while (work.count > first) work.Pop();
  return false;
}

// Equal coordinates, not merely close ones; a NaN equals nothing.
bool SamePoint(const DVector& p, const DVector& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// Both ends of G on F's line, the two parallel, and one of the sixteen cases: the case, else 0.
int QualifyingCase(const Segment& f, const Segment& g, double tol) {
  if (!f.IsOnLine(g.p0, tol) || !f.IsOnLine(g.p1, tol) || !f.IsParallel(g)) return 0;
  return SegmentOverlapCase(f, g, tol);
}

}  // namespace

int SegmentOverlapCase(const Segment& f, const Segment& g, double tol) {
  // Each test is made only once the cases before it have failed: most pairs that overlap at
  // all are one piece twice, settled by the first two.
  const DVector fg0 = f.Project(g.p0), fg1 = f.Project(g.p1);
  const bool a0 = ApproxEqual(f.p0, fg0, tol), a1 = ApproxEqual(f.p1, fg1, tol);
  if (a0 && a1) return 1;
  const bool a2 = ApproxEqual(f.p0, fg1, tol), a3 = ApproxEqual(f.p1, fg0, tol);
  if (a3 && a2) return 2;
  const bool i0 = f.IsInside(fg0, tol), i1 = f.IsInside(fg1, tol);
  if (i0 && i1) return 3;
  const DVector gf0 = g.Project(f.p0), gf1 = g.Project(f.p1);
  const bool i2 = g.IsInside(gf0, tol), i3 = g.IsInside(gf1, tol);
  if (i2 && i3) return 4;
  if (a0 && i1) return 5;
  if (a2 && i0) return 6;
  if (a1 && i0) return 7;
  if (a3 && i1) return 8;
  if (a0 && i3) return 9;
  if (a2 && i3) return 10;
  if (a1 && i2) return 11;
  if (a3 && i2) return 12;
  if (i3 && i0 && !i2 && !i1) return 13;
  if (i3 && i1 && !i2 && !i0) return 14;
  if (i2 && i1 && !i3 && !i0) return 15;
  if (i2 && i0 && !i3 && !i1) return 16;
  return 0;
}

bool SegmentSet::TakesAwayWhole(const Segment& f, const Segment& g, double tol) {
  const bool sameEnds = SamePoint(f.p0, g.p0) && SamePoint(f.p1, g.p1);
  const bool swappedEnds = SamePoint(f.p0, g.p1) && SamePoint(f.p1, g.p0);
  if (!sameEnds && !swappedEnds) return false;
  switch (QualifyingCase(f, g, tol)) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 8: return true;  // no part of G stays
    default: return false;
  }
}

void SegmentSet::ResolveOverlaps() {
  if (items.count < 2) return;
  if (!index.Build(items, 2 * items.count, kReachInTolerances * tolerance)) return;
  Stack<std::int32_t> candidates;
  std::int64_t tests = 0;
  for (std::int32_t i = 0; i < index.LiveCount(items); ++i) {
    const std::int32_t slotF = index.SlotAt(i);
    const Segment f = items.data[slotF];
    while (candidates.count > 0) candidates.Pop();
    index.Candidates(items, f, candidates);
    if (IsOutOfMemory()) break;
    // The first candidate that overlaps F is resolved at once.
    std::int32_t slotG = -1;
    int c = 0;
    for (std::int32_t k = 0; k < candidates.count && slotG < 0; ++k) {
      if (tests++ % 100 == 0) ProgressPoll();
      if (candidates.data[k] == slotF) continue;
      c = QualifyingCase(f, items.data[candidates.data[k]], tolerance);
      if (c != 0) slotG = candidates.data[k];
    }
    if (slotG < 0) continue;
    const Segment g = items.data[slotG];
    if (!Resolve(slotF, slotG, f, g, c)) break;
    // Case 15 goes on with the piece now at F's place, the others with the one before it.
    i = c == 15 ? i - 1 : (i - 2 > -1 ? i - 2 : -1);
  }
  index.Compact(items);
  index.Clear();
}

bool SegmentSet::Resolve(std::int32_t slotF, std::int32_t slotG, const Segment& f,
                         const Segment& g, int c) {
  Remainders made;
  if (mode != kMerge) {
    AddPartOfF(c, f, g, made);
    AddPartOfG(c, f, g, made);
  } else if (c >= 13) {
    AddPartOfG(c, f, g, made);
  }
  const std::int32_t first = items.count;
  if (!PushAll(items, made)) return false;
  if (mode != kMerge) {
    index.Remove(slotF > slotG ? slotF : slotG);
    index.Remove(slotF > slotG ? slotG : slotF);
  } else {
    // Merge keeps the piece that covers the other whole; of a partial overlap F stays whole.
    index.Remove(c == 4 || (c >= 9 && c <= 12) ? slotF : slotG);
  }
  for (int k = 0; k < made.count; ++k) index.Add(first + k, items.data[first + k]);
  return true;
}

void SegmentSet::SubtractFrom(Stack<LineSegment>& q) {
  if (q.count == 0) return;
  Stack<Segment> work;
  work.Reserve(q.count);
  if (IsOutOfMemory()) return;
  for (std::int32_t k = 0; k < q.count; ++k) work.Push(Segment::FromLineSegment(q.data[k]));
  if (!index.Build(work, work.count, kReachInTolerances * tolerance)) return;
  Stack<std::int32_t> candidates;
  std::int64_t tests = 0;
  bool changed = true;
  while (changed && !IsOutOfMemory()) {
    changed = false;
    for (std::int32_t i = 0; i < items.count && index.LiveCount(work) > 0;) {
      const Segment& f = items.data[i];
      while (candidates.count > 0) candidates.Pop();
      index.Candidates(work, f, candidates);
      if (IsOutOfMemory()) break;
      bool cut = false;
      for (std::int32_t k = 0; k < candidates.count && !cut; ++k) {
        if (tests++ % 100 == 0) ProgressPoll();
        const std::int32_t slotG = candidates.data[k];
        const Segment g = work.data[slotG];
        const int c = QualifyingCase(f, g, tolerance);
        if (c == 0) continue;
        if (!Cut(work, slotG, f, g, c)) break;
        cut = changed = true;
      }
      // A piece that cut something is asked again: more of q may lie under it.
      if (!cut) ++i;
      if (IsOutOfMemory()) break;
    }
  }
  if (!IsOutOfMemory()) Deliver(work, index, q);
  index.Clear();
}

bool SegmentSet::Cut(Stack<Segment>& work, std::int32_t slotG, const Segment& f, const Segment& g,
                     int c) {
  Remainders rest;
  AddPartOfG(c, f, g, rest);
  const std::int32_t first = work.count;
  if (!PushAll(work, rest)) return false;
  index.Remove(slotG);
  for (int k = 0; k < rest.count; ++k) index.Add(first + k, work.data[first + k]);
  return true;
}

// Writes the live pieces into q in order. q's storage grows first, so a failure leaves q whole.
void SegmentSet::Deliver(const Stack<Segment>& work, const PieceIndex<Segment>& live,
                         Stack<LineSegment>& q) {
  const std::int32_t n = live.LiveCount(work);
  q.Reserve(n);
  if (IsOutOfMemory()) return;
  std::int32_t written = 0;
  for (std::int32_t k = 0; k < work.count; ++k) {
    if (!live.IsLive(k)) continue;
    if (written >= q.count) q.SetCount(written + 1);
    q.data[written++] = work.data[k].ToLineSegment();
  }
  while (q.count > written) q.Pop();
}

void SegmentSet::DropDegenerate() {
  for (std::int32_t k = items.count - 1; k >= 0; --k) {
    if (ApproxEqual(items.data[k].p0, items.data[k].p1, kDegenerateEnds)) items.RemoveSwap(k);
  }
}

void SegmentSet::ExportLineSegments(Stack<LineSegment>& out) {
  DropDegenerate();
  for (std::int32_t k = 0; k < items.count; ++k) out.Push(items.data[k].ToLineSegment());
}
