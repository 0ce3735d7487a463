/*
 * Reference versions of overlap resolution for edges and segments, subtraction of a segment set
 * from a list, and end-to-end joining of edges, each working on a std::vector. Each routine builds
 * one Buckets index over its list, scans the list in order and asks the index for candidates near
 * the current piece's key. When a pair qualifies, it erases the used pieces and appends their
 * replacements at the end. The list and the index are shared state: each erase must be followed at
 * once by RemoveId for that position, and each append by an Insert with the new last position, or
 * ids stop naming list slots. Case numbers come from EdgeOverlapCase and SegmentOverlapCase, and
 * the per-case tables here say which stretches survive in cancel and merge.
 */
#pragma once
// The line sets and the joiner written the plain way, as a yardstick for the real ones: pieces
// live in a list from which they are removed in order, the bucket index holds list positions and
// renumbers them after every removal, and every query reads its two buckets through. Slow, but
// with nothing to keep in step: whatever the real code does to go faster must give exactly these
// pieces, in this order, field for field.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bsp/BSPEdge.h"
#include "lines/EdgeLine.h"
#include "lines/EdgeSet.h"
#include "lines/LineJoiner.h"
#include "lines/Segment.h"
#include "lines/SegmentSet.h"

namespace plain {

// Ids in buckets of equal width over a double key; a query lists the key's bucket, then its
// nearer neighbour.
class Buckets {
 public:
  // There is one bucket per two expected entries, never fewer than 10. The range starts as the
  // single key, so Extend must see every key before any Insert, or early entries sit in buckets
  // computed from a stale width.
  void Init(int n, double key) {
    buckets_.assign(std::max(n / 2, 10), {});
    min_ = max_ = key;
    width_ = 0.0;
  }
  void Extend(double key) {
    min_ = std::min(min_, key);
    max_ = std::max(max_, key);
    // Spreads the key range over count-1 buckets, so the largest key lands in the last bucket,
    // with a floor of 1e-5. Example: 10 buckets over keys 0..0.9 give width 0.1, and key 0.9 maps
    // to bucket 9.
    width_ = std::max((max_ - min_) / (static_cast<double>(buckets_.size()) - 1), 1e-5);
  }
  long IndexOf(double key) const {
    // A single-key range, or Init without Extend, puts everything in bucket 0. Keys outside the
    // range seen by Extend give indices past either end: Insert clamps them and Query skips
    // missing buckets.
    if (max_ == min_ || width_ == 0.0) return 0;
    return static_cast<long>(std::trunc((key - min_) / width_));
  }
  void Insert(double key, int id) {
    const long last = static_cast<long>(buckets_.size()) - 1;
    buckets_[std::clamp(IndexOf(key), 0L, last)].push_back(id);
  }
  std::vector<int> Query(double key) const {
    std::vector<int> out;
    const long i = IndexOf(key);
    // The neighbour lies on the side of the half the key falls in. With min 0 and width 0.1, key
    // 0.23 is in bucket 2, whose centre 0.25 is above it, so bucket 1 is read next; key 0.27 reads
    // bucket 3. Bucket i's ids come before the neighbour's, each in stored order.
    const long j = (static_cast<double>(i) + 0.5) * width_ + min_ >= key ? i - 1 : i + 1;
    for (long b : {i, j})
      if (b >= 0 && b < static_cast<long>(buckets_.size()))
        out.insert(out.end(), buckets_[b].begin(), buckets_[b].end());
    return out;
  }
  // After the user removed list element id in order: ids again equal positions.
  void RemoveId(int id) {
    // Walks every bucket and every entry from the back, so an entry swapped in from the end has
    // already been renumbered and is not seen twice. Every entry equal to id is dropped, which
    // covers an id filed under two keys. The swap changes the order inside a bucket, and with it
    // the order Query returns.
    for (auto b = buckets_.rbegin(); b != buckets_.rend(); ++b) {
      for (int e = static_cast<int>(b->size()) - 1; e >= 0; --e) {
        if ((*b)[e] == id) {
          (*b)[e] = b->back();
          b->pop_back();
        } else if ((*b)[e] > id) {
          --(*b)[e];
        }
      }
    }
  }

 private:
  // Entries are list positions, not stable ids.
  std::vector<std::vector<int>> buckets_;
  double min_ = 0.0, max_ = 0.0, width_ = 0.0;
};

inline DVector Half(const DVector& p, const DVector& q) {
  return DVector((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
}
// Takes the position from p but w from keepW, so a derived point keeps its source end's w.
inline Point4 At(const Point4& keepW, const DVector& p) { return Point4::Make(p.x, p.y, p.z, keepW.w); }
inline double Squared(const DVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// ---- edge set ----

inline double Key(const EdgeLine& p) { return std::fabs(Normalize(p.dir).x); }

// The pieces that replace F and G in the edge set, in the order they are appended.
inline std::vector<EdgeLine> EdgePieces(int c, const EdgeLine& f, const EdgeLine& g, bool merge) {
  // mF moves a point halfway toward its projection on F's line, and mG does the same toward G's
  // line; a point already on the line comes back unchanged. s is the midpoint of two points, used
  // where merge averages a matching pair of ends.
  auto mF = [&](const Point4& x) { return At(x, Half(XYZ(x), f.Project(XYZ(x)))); };
  auto mG = [&](const Point4& x) { return At(x, Half(XYZ(x), g.Project(XYZ(x)))); };
  auto s = [&](const Point4& x, const Point4& y) { return At(x, Half(XYZ(x), XYZ(y))); };
  // same decides which of the other piece's ends comes first along the piece being cut, so the
  // emitted stretches keep that piece's direction.
  const bool same = f.IsSameDirection(g);
  const std::int32_t F = f.id, G = g.id;
  std::vector<EdgeLine> out;
  // mergeOnly marks the shared stretch: cancel drops it, merge keeps it under the id given.
  auto add = [&](const Point4& a, const Point4& b, std::int32_t id, bool mergeOnly = false) {
    if (!mergeOnly || merge) out.push_back(EdgeLine::FromPoints(a, b, id));
  };
  switch (c) {
    // Equal stretches, with G reversed in case 2. Cancel leaves nothing; merge keeps one copy of F
    // with each end averaged with G's matching end, then calls Update because a and b were written
    // directly.
    case 1:
    case 2:
      if (merge) {
        EdgeLine m = f;
        m.a = s(f.a, c == 1 ? g.a : g.b);
        m.b = s(f.b, c == 1 ? g.b : g.a);
        m.Update();
        out.push_back(m);
      }
      break;
    // G lies inside F, so F is cut at G's ends into three stretches under F's id, the middle one
    // kept only in merge.
    case 3: {
      const Point4& p = same ? g.a : g.b;
      const Point4& q = same ? g.b : g.a;
      add(f.a, mF(p), F);
      add(mF(p), mF(q), F, true);
      add(mF(q), f.b, F);
      break;
    }
    // F lies inside G: the mirror of case 3, cut along G under G's id.
    case 4: {
      const Point4& p = same ? f.a : f.b;
      const Point4& q = same ? f.b : f.a;
      add(g.a, mG(p), G);
      add(mG(p), mG(q), G, true);
      add(mG(q), g.b, G);
      break;
    }
    // G is shorter and shares F's start (5 runs the same way, 6 reversed). What stays of F runs
    // from G's far end to F's end; merge puts the shared stretch first, starting at the average of
    // the two matching ends.
    case 5:
    case 6: {
      const Point4& x = same ? g.a : g.b;
      const Point4& y = same ? g.b : g.a;
      add(s(x, f.a), mF(y), F, true);
      add(mF(y), f.b, F);
      break;
    }
    // Same for a shared end of F: F's start to G's near end, then, in merge, the shared stretch
    // ending at the averaged ends.
    case 7:
    case 8: {
      const Point4& y = same ? g.a : g.b;
      const Point4& x = same ? g.b : g.a;
      add(f.a, mF(y), F);
      add(mF(y), s(x, f.b), F, true);
      break;
    }
    // Cases 9 to 12 put F inside G with one end in common, so only G's id survives and the shared
    // end is averaged. Example, case 10: F 0..2 and G 4..0 give 4..2 and, in merge only, 2..0.
    case 9:
      add(s(g.a, f.a), mG(f.b), G, true);
      add(mG(f.b), g.b, G);
      break;
    case 10:
      add(g.a, mG(f.b), G);
      add(mG(f.b), s(g.b, f.a), G, true);
      break;
    case 11:
      add(g.a, mG(f.a), G);
      add(mG(f.a), s(g.b, f.b), G, true);
      break;
    case 12:
      add(s(g.a, f.b), mG(f.a), G, true);
      add(mG(f.a), g.b, G);
      break;
    // Cases 13 to 16 are partial overlaps: each piece's uncovered end keeps its own id, and the
    // shared stretch goes to F. Example, case 13: F 0..2 and G 1..3 give 0..1 (F), 1..2 (F, merge
    // only) and 2..3 (G).
    case 13:
      add(f.a, mF(g.a), F);
      add(mF(g.a), mG(f.b), F, true);
      add(mG(f.b), g.b, G);
      break;
    case 14:
      add(f.a, mF(g.b), F);
      add(mF(g.b), mG(f.b), F, true);
      // G's leftover runs from G's start to F's end, keeping G's direction: F 0..2 and G 3..1 give
      // 3..2.
      add(g.a, mG(f.b), G);
      break;
    case 15:
      add(g.a, mG(f.a), G);
      add(mG(f.a), mF(g.b), F, true);
      add(mF(g.b), f.b, F);
      break;
    case 16:
      add(mG(f.a), g.b, G);
      add(mF(g.a), mG(f.a), F, true);
      add(mF(g.a), f.b, F);
      break;
    // Any other case number yields no pieces.
    default:
      break;
  }
  return out;
}

// Below two pieces there is nothing to pair. The index is filled with every piece before the scan
// starts.
inline void ResolveEdges(std::vector<EdgeLine>& items, std::int32_t mode, double tol) {
  if (items.size() < 2) return;
  Buckets index;
  index.Init(static_cast<int>(items.size()), Key(items[0]));
  for (const EdgeLine& p : items) index.Extend(Key(p));
  for (size_t k = 0; k < items.size(); ++k) index.Insert(Key(items[k]), static_cast<int>(k));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // This is a copy because the erases below shift items and would move a reference.
    const EdgeLine f = items[i];
    int best = -1;
    double bestScore = 0.0;
    for (int j : index.Query(Key(f))) {
      if (j == i) continue;
      const EdgeLine& g = items[j];
      // g qualifies only if both its ends lie within tol of F's line, it is parallel to F and the
      // classifier finds an overlap. Among qualifying candidates, the smallest summed squared
      // offset wins; ties go to the first in Query order, and an exact zero ends the search.
      if (!f.IsOnLine(g.A(), tol) || !f.IsOnLine(g.B(), tol) || !f.IsParallel(g) ||
          EdgeOverlapCase(f, g, tol) == 0)
        continue;
      const double score = Squared(f.OffsetFromLine(g.A())) + Squared(f.OffsetFromLine(g.B()));
      if (best < 0 || score < bestScore) {
        best = j;
        bestScore = score;
      }
      if (score == 0.0) break;
    }
    if (best < 0) continue;
    const EdgeLine g = items[best];
    // The case is computed again for F and the chosen G to pick the table row.
    const std::vector<EdgeLine> made = EdgePieces(EdgeOverlapCase(f, g, tol), f, g, mode == EdgeSet::kMerge);
    // Erasing the later position first keeps the earlier one valid, and each erase is paired with
    // RemoveId so bucket ids still equal positions. Example: i 3 and best 1 erase 3, then 1.
    for (int at : {std::max(i, best), std::min(i, best)}) {
      items.erase(items.begin() + at);
      index.RemoveId(at);
    }
    // Replacements take fresh positions at the end, so the scan reaches them later.
    for (const EdgeLine& p : made) {
      items.push_back(p);
      index.Insert(Key(p), static_cast<int>(items.size()) - 1);
    }
    // After the loop's ++i, the scan resumes at i-1 (or 0). The piece that followed F now sits at
    // i-1 or at i, depending on whether G came before F, so it is not skipped.
    i = std::max(i - 2, -1);
  }
}

// ---- segment set ----

inline double Key(const Segment& p) { return std::fabs(Normalize(p.d).x); }

// The same three tests the edge scan applies, folded into case 0 when any fails.
inline int Qualifying(const Segment& f, const Segment& g, double tol) {
  if (!f.IsOnLine(g.p0, tol) || !f.IsOnLine(g.p1, tol) || !f.IsParallel(g)) return 0;
  return SegmentOverlapCase(f, g, tol);
}

// What stays of G where F covers it (the subtraction table; also G's part in a resolution).
inline std::vector<Segment> RestOfG(int c, const Segment& f, const Segment& g) {
  // Keeps G's own endpoints and projects F's ends onto G's line, so cut points lie exactly on G.
  // Cases where F covers G fall to the default and leave nothing. Example, case 13: F 0..2 and G
  // 1..3 leave 2..3.
  auto seg = [](const DVector& a, const DVector& b) { return Segment::FromPoints(a, b); };
  switch (c) {
    case 4:
      // Case 4 splits G around F; the direction test picks which of F's ends is met first along G.
      if (f.IsSameDirection(g)) return {seg(g.p0, g.Project(f.p0)), seg(g.Project(f.p1), g.p1)};
      return {seg(g.p0, g.Project(f.p1)), seg(g.Project(f.p0), g.p1)};
    case 9:
    case 13:
      return {seg(g.Project(f.p1), g.p1)};
    case 10:
    case 14:
      return {seg(g.p0, g.Project(f.p1))};
    case 11:
    case 15:
      return {seg(g.p0, g.Project(f.p0))};
    case 12:
    case 16:
      return {seg(g.Project(f.p0), g.p1)};
    default:
      return {};
  }
}

// The cancel column: the stretches of F and G that the other does not cover.
inline std::vector<Segment> CancelPieces(int c, const Segment& f, const Segment& g) {
  // Each piece's uncovered stretches, with cut points on F projected onto F and those on G onto G.
  // Example, case 15: F 1..3 and G 0..2 give F's 2..3, then G's 0..1. Cases 1 and 2 leave nothing.
  auto seg = [](const DVector& a, const DVector& b) { return Segment::FromPoints(a, b); };
  switch (c) {
    case 3: {
      const bool same = f.IsSameDirection(g);
      const DVector& p = same ? g.p0 : g.p1;
      const DVector& q = same ? g.p1 : g.p0;
      return {seg(f.p0, f.Project(p)), seg(f.Project(q), f.p1)};
    }
    // In these cases F lies inside G, so only G has uncovered stretches, and the subtraction table
    // supplies them.
    case 4:
    case 9:
    case 10:
    case 11:
    case 12:
      return RestOfG(c, f, g);
    // In cases 5 to 8, G lies inside F at one of F's ends, so only F's far stretch remains.
    case 5: return {seg(f.Project(g.p1), f.p1)};
    case 6: return {seg(f.Project(g.p0), f.p1)};
    case 7: return {seg(f.p0, f.Project(g.p0))};
    case 8: return {seg(f.p0, f.Project(g.p1))};
    case 13: return {seg(f.p0, f.Project(g.p0)), seg(g.Project(f.p1), g.p1)};
    case 14: return {seg(f.p0, f.Project(g.p1)), seg(g.p0, g.Project(f.p1))};
    case 15: return {seg(f.Project(g.p1), f.p1), seg(g.p0, g.Project(f.p0))};
    case 16: return {seg(f.Project(g.p0), f.p1), seg(g.Project(f.p0), g.p1)};
    default: return {};
  }
}

inline void ResolveSegments(std::vector<Segment>& items, std::int32_t mode, double tol) {
  if (items.size() < 2) return;
  Buckets index;
  // Sized for twice the pieces, which gives max(n, 10) buckets.
  index.Init(2 * static_cast<int>(items.size()), Key(items[0]));
  for (const Segment& p : items) index.Extend(Key(p));
  for (size_t k = 0; k < items.size(); ++k) index.Insert(Key(items[k]), static_cast<int>(k));
  // remove keeps the list and the index in step; append gives each new piece the next position.
  auto remove = [&](int at) {
    items.erase(items.begin() + at);
    index.RemoveId(at);
  };
  auto append = [&](const std::vector<Segment>& made) {
    for (const Segment& p : made) {
      items.push_back(p);
      index.Insert(Key(p), static_cast<int>(items.size()) - 1);
    }
  };
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const Segment f = items[i];
    int j = -1, c = 0;
    // Unlike the edge scan, the first qualifying candidate in Query order is taken, with no score.
    for (int candidate : index.Query(Key(f))) {
      if (candidate == i) continue;
      c = Qualifying(f, items[candidate], tol);
      if (c != 0) {
        j = candidate;
        break;
      }
    }
    if (j < 0) continue;
    const Segment g = items[j];
    if (mode != SegmentSet::kMerge) {
      const std::vector<Segment> made = CancelPieces(c, f, g);
      // The later position is removed first so the earlier one stays valid.
      remove(std::max(i, j));
      remove(std::min(i, j));
      append(made);
    } else {
      // In merge, F goes when it lies inside G (4, 9 to 12), leaving G as the merged piece;
      // otherwise G goes. In the partial cases 13 to 16, G's uncovered stretch is added back.
      // Example, case 13: F 0..2 stays and 2..3 is appended.
      const bool fGoes = c == 4 || (c >= 9 && c <= 12);
      remove(fGoes ? i : j);
      if (c >= 13) append(RestOfG(c, f, g));
    }
    // The scan resumes at i itself for case 15 and at i-1 (or 0) otherwise.
    i = c == 15 ? i - 1 : std::max(i - 2, -1);
  }
}

inline std::vector<LineSegment> Subtract(const std::vector<Segment>& set, const std::vector<LineSegment>& q,
                                         double tol) {
  // An empty list comes back as is, which also keeps t[0] from being read below.
  if (q.empty()) return q;
  std::vector<Segment> t;
  for (const LineSegment& s : q) t.push_back(Segment::FromLineSegment(s));
  Buckets index;
  index.Init(static_cast<int>(t.size()), Key(t[0]));
  for (const Segment& p : t) index.Extend(Key(p));
  for (size_t k = 0; k < t.size(); ++k) index.Insert(Key(t[k]), static_cast<int>(k));
  bool changed = true;
  // Passes repeat until one makes no cut, since remainders appended later may still meet set
  // pieces the pass has already gone by.
  while (changed && !t.empty()) {
    changed = false;
    // i advances only when the set piece cut nothing, so one set piece keeps carving until it
    // finds no qualifying piece.
    for (size_t i = 0; i < set.size() && !t.empty();) {
      const Segment& f = set[i];
      bool cut = false;
      for (int k : index.Query(Key(f))) {
        // Copied because the erase below shifts t.
        const Segment g = t[k];
        const int c = Qualifying(f, g, tol);
        if (c == 0) continue;
        // The cut piece is dropped and RestOfG's remainder is appended; where F covers G, nothing
        // is added. Example: set piece 1..2 against 0..3 is case 4 and leaves 0..1, then 2..3.
        t.erase(t.begin() + k);
        index.RemoveId(k);
        for (const Segment& p : RestOfG(c, f, g)) {
          t.push_back(p);
          index.Insert(Key(p), static_cast<int>(t.size()) - 1);
        }
        cut = changed = true;
        // The candidate list is stale after the erase, so the search starts again from a fresh
        // query.
        break;
      }
      if (!cut) ++i;
    }
  }
  std::vector<LineSegment> out;
  for (const Segment& p : t) out.push_back(p.ToLineSegment());
  return out;
}

// ---- joiner ----

inline std::vector<BSPEdge> Join(const std::vector<BSPEdge>& pieces, const std::vector<Point4>& fixed) {
  // Fewer than two pieces come back unchanged.
  if (pieces.size() < 2) return pieces;
  // freeA and freeB say whether an end may still grow; an end loses that when it matches a fixed
  // point. distA and distB are each end's distance from the origin and serve as the bucket keys.
  struct Record {
    bool freeA, freeB;
    BSPEdge line;
    double distA, distB;
  };
  auto length = [](const DVector& v) { return std::sqrt(Squared(v)); };
  auto minus = [](const DVector& a, const DVector& b) { return DVector(a.x - b.x, a.y - b.y, a.z - b.z); };
  auto dot = [](const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  std::vector<Record> records;
  for (const BSPEdge& e : pieces) {
    Record r{true, true, e, length(XYZ(e.from)), length(XYZ(e.to))};
    for (const Point4& p : fixed) {
      if (Point4ApproxEqual(p, e.from)) r.freeA = false;
      if (Point4ApproxEqual(p, e.to)) r.freeB = false;
    }
    records.push_back(r);
  }
  Buckets index;
  // Each record is filed under both end distances, so the index holds two entries per record and
  // is sized for twice the count.
  index.Init(2 * static_cast<int>(records.size()), records[0].distA);
  for (const Record& r : records) {
    index.Extend(r.distA);
    index.Extend(r.distB);
  }
  for (size_t k = 0; k < records.size(); ++k) {
    index.Insert(records[k].distA, static_cast<int>(k));
    index.Insert(records[k].distB, static_cast<int>(k));
  }
  // Record i absorbs the first candidate that continues it at one end; answers whether one did.
  auto joinAt = [&](int& i, bool first) {
    Record& r = records[i];
    const DVector a = XYZ(r.line.from), b = XYZ(r.line.to);
    // u points from the end being extended into the piece: from a toward b at the start, from b
    // toward a at the end.
    const DVector u = first ? Normalize(minus(b, a)) : Normalize(minus(a, b));
    // Candidates come from the bucket of the end distance stored in the record when it was built.
    for (int j : index.Query(first ? r.distA : r.distB)) {
      if (j == i) continue;
      const Record& o = records[j];
      const DVector c = XYZ(o.line.from), d = XYZ(o.line.to);
      if (first) {
        // At the start, the candidate must end where this piece starts, with that end free. Its
        // from-minus-to direction must point against u (dot below -0.999), so it runs the same way
        // as this piece. The length of PerpendicularToLine's result must also stay under 1e-5.
        if (!o.freeB || !ApproxEqual(a, d, 1e-5)) continue;
        if (!(dot(Normalize(minus(c, d)), u) < -0.999)) continue;
        if (!(length(PerpendicularToLine(b, minus(c, b), a)) < 1e-5)) continue;
        // The record takes over the candidate's far end and that end's freedom, so a fixed far end
        // stops further growth there.
        r.line.from = o.line.from;
        r.freeA = o.freeA;
      } else {
        if (!o.freeA || !ApproxEqual(b, c, 1e-5)) continue;
        if (!(dot(Normalize(minus(d, c)), u) < -0.999)) continue;
        if (!(length(PerpendicularToLine(a, minus(d, a), b)) < 1e-5)) continue;
        r.line.to = o.line.to;
        r.freeB = o.freeB;
      }
      // RemoveId drops both of j's entries and renumbers before the erase; if j came before i, i
      // is stepped down so it still names the grown record.
      index.RemoveId(j);
      records.erase(records.begin() + j);
      if (j < i) --i;
      return true;
    }
    return false;
  };
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    for (;;) {
      // A record keeps absorbing pieces, trying its start first, until both ends are fixed or
      // neither end finds a continuation.
      if (!records[i].freeA && !records[i].freeB) break;
      bool joined = records[i].freeA && joinAt(i, true);
      if (!joined && records[i].freeB) joined = joinAt(i, false);
      if (!joined) break;
    }
  }
  std::vector<BSPEdge> out;
  // Each grown record stays at the position of the piece it grew from, and untouched pieces keep
  // their order.
  for (const Record& r : records) out.push_back(r.line);
  return out;
}

}  // namespace plain
