#include "lines/EdgeSet.h"

#include <cmath>

#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "lines/BucketIndex.h"

namespace {

constexpr double kDegenerateEnds = 1e-5;

// A copy of end x with its position replaced, so the new point keeps x's w.
Point4 Moved(const Point4& x, const DVector& p) { return Point4::Make(p.x, p.y, p.z, x.w); }

DVector Mid(const DVector& p, const DVector& q) {
  return DVector((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
}

// The midpoint of x and its foot on the line of `on`.
Point4 MidToLine(const EdgeLine& on, const Point4& x) {
  return Moved(x, Mid(XYZ(x), on.Project(XYZ(x))));
}

// The midpoint of two ends that agree within the tolerance.
Point4 MidOfEnds(const Point4& x, const Point4& y) { return Moved(x, Mid(XYZ(x), XYZ(y))); }

// The pieces a case leaves, at most three.
struct NewPieces {
  EdgeLine pieces[3];
  int count = 0;

  void Add(const Point4& a, const Point4& b, std::int32_t id) {
    pieces[count++] = EdgeLine::FromPoints(a, b, id);
  }
  void Add(const EdgeLine& piece) { pieces[count++] = piece; }

  // The outer piece e cut where the inner piece's ends p and q (in e's direction) meet it: its
  // two outer stretches, and the shared middle when merging.
  void AddAround(const EdgeLine& e, const Point4& p, const Point4& q, bool merge) {
    Add(e.a, MidToLine(e, p), e.id);
    if (merge) Add(MidToLine(e, p), MidToLine(e, q), e.id);
    Add(MidToLine(e, q), e.b, e.id);
  }
};

NewPieces PiecesOfCase(int c, const EdgeLine& f, const EdgeLine& g, bool merge) {
  NewPieces out;
  const bool same = f.IsSameDirection(g);
  const std::int32_t fid = f.id, gid = g.id;
  switch (c) {
    case 1:
    case 2:
      if (merge) {
        EdgeLine m = f;
        m.a = MidOfEnds(f.a, c == 1 ? g.a : g.b);
        m.b = MidOfEnds(f.b, c == 1 ? g.b : g.a);
        m.Update();
        out.Add(m);
      }
      break;
    case 3:
      out.AddAround(f, same ? g.a : g.b, same ? g.b : g.a, merge);
      break;
    case 4:
      out.AddAround(g, same ? f.a : f.b, same ? f.b : f.a, merge);
      break;
    case 5:
    case 6: {
      const Point4& x = same ? g.a : g.b;  // the end of G at F.a
      const Point4& y = same ? g.b : g.a;
      if (merge) out.Add(MidOfEnds(x, f.a), MidToLine(f, y), fid);
      out.Add(MidToLine(f, y), f.b, fid);
      break;
    }
    case 7:
    case 8: {
      const Point4& y = same ? g.a : g.b;  // the end of G inside F
      const Point4& x = same ? g.b : g.a;
      out.Add(f.a, MidToLine(f, y), fid);
      if (merge) out.Add(MidToLine(f, y), MidOfEnds(x, f.b), fid);
      break;
    }
    case 9:
      if (merge) out.Add(MidOfEnds(g.a, f.a), MidToLine(g, f.b), gid);
      out.Add(MidToLine(g, f.b), g.b, gid);
      break;
    case 10:
      out.Add(g.a, MidToLine(g, f.b), gid);
      if (merge) out.Add(MidToLine(g, f.b), MidOfEnds(g.b, f.a), gid);
      break;
    case 11:
      out.Add(g.a, MidToLine(g, f.a), gid);
      if (merge) out.Add(MidToLine(g, f.a), MidOfEnds(g.b, f.b), gid);
      break;
    case 12:
      if (merge) out.Add(MidOfEnds(g.a, f.b), MidToLine(g, f.a), gid);
      out.Add(MidToLine(g, f.a), g.b, gid);
      break;
    case 13:
      out.Add(f.a, MidToLine(f, g.a), fid);
      if (merge) out.Add(MidToLine(f, g.a), MidToLine(g, f.b), fid);
      out.Add(MidToLine(g, f.b), g.b, gid);
      break;
    case 14:
      out.Add(f.a, MidToLine(f, g.b), fid);
      if (merge) out.Add(MidToLine(f, g.b), MidToLine(g, f.b), fid);
      out.Add(g.a, MidToLine(g, f.b), gid);
      break;
    case 15:
      out.Add(g.a, MidToLine(g, f.a), gid);
      if (merge) out.Add(MidToLine(g, f.a), MidToLine(f, g.b), fid);
      out.Add(MidToLine(f, g.b), f.b, fid);
      break;
    case 16:
      out.Add(MidToLine(g, f.a), g.b, gid);
      if (merge) out.Add(MidToLine(f, g.a), MidToLine(g, f.a), fid);
      out.Add(MidToLine(f, g.a), f.b, fid);
      break;
    default:
      break;
  }
  return out;
}

bool OnOneLine(const EdgeLine& f, const EdgeLine& g, double tol) {
  return f.IsOnLine(g.A(), tol) && f.IsOnLine(g.B(), tol) && f.IsParallel(g);
}

// The case by which g resolves against f in the walk, or 0 when the walk passes g over.
int CaseOnOneLine(const EdgeLine& f, const EdgeLine& g, double tol) {
  return OnOneLine(f, g, tol) ? EdgeOverlapCase(f, g, tol) : 0;
}

}  // namespace

int EdgeOverlapCase(const EdgeLine& f, const EdgeLine& g, double tol) {
  // Each test is made only once the cases before it have failed: most pairs that overlap at
  // all are one piece twice, settled by the first two.
  const DVector fa = f.A(), fb = f.B(), ga = g.A(), gb = g.B();
  const bool aa = ApproxEqual(fa, ga, tol), bb = ApproxEqual(fb, gb, tol);
  if (aa && bb) return 1;
  const bool ba = ApproxEqual(fb, ga, tol), ab = ApproxEqual(fa, gb, tol);
  if (ba && ab) return 2;
  const bool gaInF = f.IsInside(ga, tol), gbInF = f.IsInside(gb, tol);
  if (gaInF && gbInF) return 3;
  const bool faInG = g.IsInside(fa, tol), fbInG = g.IsInside(fb, tol);
  if (faInG && fbInG) return 4;
  if (aa && gbInF) return 5;
  if (ab && gaInF) return 6;
  if (bb && gaInF) return 7;
  if (ba && gbInF) return 8;
  if (aa && fbInG) return 9;
  if (ab && fbInG) return 10;
  if (bb && faInG) return 11;
  if (ba && faInG) return 12;
  if (gaInF != gbInF) {
    const bool same = f.IsSameDirection(g);
    if (gaInF) return same ? 13 : 16;
    return same ? 15 : 14;
  }
  return 0;
}

void EdgeSet::ResolveOverlaps() {
  if (items.count < 2) return;
  if (items.count == 2 && SettlePair()) return;
  if (!index.Build(items, items.count, tolerance)) return;
  Stack<std::int32_t> candidates;
  std::int64_t tests = 0;
  for (std::int32_t i = 0; i < index.LiveCount(items); ++i) {
    const std::int32_t slotF = index.SlotAt(i);
    const EdgeLine f = items.data[slotF];
    while (candidates.count > 0) candidates.Pop();
    index.Candidates(items, f, candidates);
    if (IsOutOfMemory()) break;
    // Of the pieces that overlap F, the one lying closest to F's line wins; the earlier one on
    // equal distances, and one lying exactly on it ends the search.
    std::int32_t best = -1;
    double bestScore = 0.0;
    for (std::int32_t k = 0; k < candidates.count; ++k) {
      if (tests++ % 100 == 0) ProgressPoll();
      const std::int32_t slotG = candidates.data[k];
      if (slotG == slotF) continue;
      const EdgeLine& g = items.data[slotG];
      if (!OnOneLine(f, g, tolerance) || EdgeOverlapCase(f, g, tolerance) == 0) continue;
      const DVector offA = f.OffsetFromLine(g.A()), offB = f.OffsetFromLine(g.B());
      const double score = Dot(offA, offA) + Dot(offB, offB);
      if (best < 0 || score < bestScore) {
        best = slotG;
        bestScore = score;
      }
      if (score == 0.0) break;
    }
    if (best < 0) continue;
    const EdgeLine g = items.data[best];
    if (!Resolve(slotF, best, f, g)) break;
    // The new pieces sit at the end; the piece before F may overlap one of them.
    i = (i - 2 > -1 ? i - 2 : -1);
  }
  index.Compact(items);
  index.Clear();
}

// Most sets are a polygon's two halves of one cut. With both keys in one bucket, each piece's
// candidates are the two pieces in their order, so the walk tests the first against the second,
// then (if that passes it over) the second against the first, and the first overlap it finds
// decides. When that leaves both pieces, or cancels them wholly, the outcome is known without
// building the index; any other outcome is left to the walk, with nothing changed yet.
bool EdgeSet::SettlePair() {
  if (IsOutOfMemory()) return false;
  const EdgeLine& f = items.data[0];
  const EdgeLine& g = items.data[1];
  const double kf = PieceKey(f), kg = PieceKey(g);
  if (!std::isfinite(kf) || !std::isfinite(kg) || !BucketIndex::FilesPairTogether(kf, kg))
    return false;
  int c = CaseOnOneLine(f, g, tolerance);
  if (c == 0) c = CaseOnOneLine(g, f, tolerance);
  const bool bothCancel = mode == kCancel && (c == 1 || c == 2);
  if (c != 0 && !bothCancel) return false;
  ProgressPoll();  // as the walk polls before its first test
  if (bothCancel) {
    items.Pop();
    items.Pop();
  }
  return true;
}

bool EdgeSet::Resolve(std::int32_t slotF, std::int32_t slotG, const EdgeLine& f,
                      const EdgeLine& g) {
  const int c = EdgeOverlapCase(f, g, tolerance);
  const NewPieces made = PiecesOfCase(c, f, g, mode == kMerge);
  // The new pieces are stored first: when one cannot be, F and G stay as they were.
  const std::int32_t first = items.count;
  for (int k = 0; k < made.count; ++k) items.Push(made.pieces[k]);
  if (items.count != first + made.count) {
    while (items.count > first) items.Pop();
    return false;
  }
  index.Remove(slotF > slotG ? slotF : slotG);
  index.Remove(slotF > slotG ? slotG : slotF);
  for (int k = 0; k < made.count; ++k) index.Add(first + k, items.data[first + k]);
  return true;
}

void EdgeSet::DropDegenerate() {
  for (std::int32_t k = items.count - 1; k >= 0; --k) {
    if (ApproxEqual(items.data[k].A(), items.data[k].B(), kDegenerateEnds)) items.RemoveSwap(k);
  }
}

void EdgeSet::ExportLines(Stack<BSPEdge>& out) {
  DropDegenerate();
  for (std::int32_t k = 0; k < items.count; ++k) {
    BSPEdge e;
    items.data[k].ToBSPEdge(e);
    out.Push(e);
  }
}
