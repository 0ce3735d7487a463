#include <algorithm>
#include <cmath>

#include "bsp/DirectionTree.h"
#include "bsp/EndPointGrid.h"
#include "bsp/OutlineTracer.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "lines/BucketIndex.h"

// The chainer files the piece ends in a bucket index over their distance from the origin, and
// a candidate is a piece end equal to the polyline's end that one of the two buckets a query
// reads holds, either end of the piece being read. Pieces keep their input numbers instead of
// being renumbered after each removal, and every bucket entry knows its place, so a piece leaves
// its buckets in constant time; the entries stay in exactly the order a renumbering index would
// keep them in, so ties between equally straight continuations go the same way. The index only
// lends its bucket geometry: the buckets themselves are slices of one array, laid out by a
// counting pass, each holding its live entries at its front.
//
// Rather than reading whole buckets, which hold every piece that ends at a point many pieces
// share, the chainer finds the ends near the polyline's end through a spatial hash of the
// distinct end points, and at a point shared by many pieces it looks only at the most nearly
// straight of them, through a tree of their directions. Each candidate is ranked by where the
// bucket reading would have met it, so the same continuation wins. Ends that are not finite or
// so large that their differences could overflow are left to the bucket reading alone.

namespace {

// The four ways a piece continues a polyline.
enum Continuation { kBeforeFromA = 1, kBeforeFromB = 2, kAfterFromA = 3, kAfterFromB = 4 };

// Points up to this size on every axis have differences and squared lengths that stay finite.
constexpr double kLargestIndexed = 1e150;
// A group with more groups than this within the tolerance of it on x alone is left to the hash.
constexpr std::int32_t kLongestRun = 64;
// A point shared by at least this many piece ends gets a tree of their directions.
constexpr std::int32_t kTreeFrom = 16;

bool Indexable(const DVector& p) {
  return std::fabs(p.x) <= kLargestIndexed && std::fabs(p.y) <= kLargestIndexed && std::fabs(p.z) <= kLargestIndexed;
}

bool SamePoint(const DVector& p, const DVector& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

bool Before(const DVector& p, const DVector& q) {
  if (p.x != q.x) return p.x < q.x;
  if (p.y != q.y) return p.y < q.y;
  return p.z < q.z;
}

// The piece ends at one point: their slice of the ends sorted by point, the bucket their entries
// lie in, the root of their directions' tree (-1 without one), and the slice of the list of
// groups within the tolerance of it (a count of -1 when the hash is to find them).
struct Group {
  std::int32_t begin = 0, size = 0;
  std::int32_t bucket = 0;
  std::int32_t tree = -1;
  std::int32_t nearBegin = 0, nearCount = -1;
};

// What a step reads of a live candidate piece, in one place: the bucket and the place in it of
// its a (0) and its b (1) entry, and the groups of its two ends (when the ends are indexed).
// Whether a piece is gone is kept apart, a byte per piece: a step asks it of every end at the
// points it reaches, most of them of pieces taken long before, and the bytes of a large frame's
// pieces stay in the cache where their records would not.
struct PieceState {
  std::int32_t bucket[2] = {0, 0};
  std::int32_t place[2] = {0, 0};
  std::int32_t group[2] = {0, 0};
};

// A piece end with a copy of its point.
struct PointEnd {
  DVector point;
  std::int32_t end = 0;
};

class LineChainer {
 public:
  LineChainer(Stack<LineSegment>& pieces, PolylineList& out, double tol, const ExportSettings* settings)
      : pieces_(pieces), out_(out), tol_(tol), settings_(settings), total_(pieces.count) {}

  void Run() {
    if (total_ == 0 || !FileEnds()) return;
    indexed_ = IndexEnds();
    std::int32_t next = 0;
    while (left_ > 0) {
      ProgressPoll();
      if (BreakRequested(settings_)) break;
      while (removed_.data[next]) ++next;
      auto* p = new Polyline;
      if (!p) {  // the rest of the lines would be missing from the frame
        SetOutOfMemory();
        break;
      }
      p->Push(pieces_.data[next].a);
      p->Push(pieces_.data[next].b);
      if (p->count != 2) {
        delete p;
        break;
      }
      Remove(next);
      Grow(*p, 2 * next, 2 * next + 1);
      out_.Add(p);
    }
    KeepUnused();
  }

 private:
  // Files every piece's a (entry 2k) and b (entry 2k + 1) under its length, bucket by bucket
  // in entry order. False when the index cannot be made.
  bool FileEnds() {
    state_.SetCount(total_);
    removed_.SetCount(total_);
    entries_.SetCount(2 * total_);
    if (IsOutOfMemory()) return false;
    if (!index_.Init(2 * total_, Length(pieces_.data[0].a))) return false;
    for (std::int32_t k = 0; k < total_; ++k) {
      index_.Extend(Length(pieces_.data[k].a));
      index_.Extend(Length(pieces_.data[k].b));
    }
    const std::int32_t buckets = index_.BucketCount();
    start_.SetCount(buckets + 1);
    live_.SetCount(buckets);
    if (IsOutOfMemory()) return false;
    for (std::int32_t e = 0; e < 2 * total_; ++e) {
      const LineSegment& s = pieces_.data[e / 2];
      const std::int32_t b = index_.ClampedIndexOf(Length(e % 2 ? s.b : s.a));
      BucketOf(e) = b;
      ++live_.data[b];
    }
    for (std::int32_t b = 0; b < buckets; ++b) start_.data[b + 1] = start_.data[b] + live_.data[b];
    for (std::int32_t b = 0; b < buckets; ++b) live_.data[b] = 0;
    for (std::int32_t e = 0; e < 2 * total_; ++e) {
      const std::int32_t b = BucketOf(e);
      PlaceOf(e) = live_.data[b]++;
      entries_.data[start_.data[b] + PlaceOf(e)] = e;
    }
    left_ = total_;
    return true;
  }

  // Takes piece k out of the list and both its entries out of their buckets. Each bucket is
  // emptied of the piece from its end, the bucket's last entry filling every gap.
  void Remove(std::int32_t k) {
    const PieceState& state = state_.data[k];
    removed_.data[k] = 1;
    --left_;
    std::int32_t first = 2 * k, second = 2 * k + 1;
    if (state.bucket[0] == state.bucket[1] && state.place[0] < state.place[1]) {
      first = 2 * k + 1;
      second = 2 * k;
    }
    Unfile(first);
    Unfile(second);
    if (indexed_) {  // only the ends at a point with a tree are in one
      for (int side = 0; side < 2; ++side)
        if (groups_.data[state.group[side]].tree >= 0) tree_.Remove(2 * k + side);
    }
  }

  // Groups the piece ends by their exact point, files one point per group in a spatial hash,
  // and gives each large group a tree of the directions its pieces leave in. False when an end
  // cannot be indexed or memory runs out: the buckets are then read whole.
  bool IndexEnds() {
    if (!(tol_ > 0.0)) return false;
    const std::int32_t ends = 2 * total_;
    for (std::int32_t e = 0; e < ends; ++e)
      if (!Indexable(EndOf(e))) return false;
    // The ends are sorted as copies of their points, which the sort reads in place: through
    // their numbers it would fetch every point from wherever its piece lies.
    Stack<PointEnd> sorted;
    sorted.SetCount(ends);
    byPoint_.SetCount(ends);
    if (IsOutOfMemory()) return false;
    for (std::int32_t e = 0; e < ends; ++e) sorted.data[e] = PointEnd{EndOf(e), e};
    std::sort(sorted.data, sorted.data + ends, [](const PointEnd& p, const PointEnd& q) {
      return Before(p.point, q.point) || (SamePoint(p.point, q.point) && p.end < q.end);
    });
    Stack<DVector> points;  // per group
    if (IsOutOfMemory()) return false;
    for (std::int32_t n = 0; n < ends; ++n) {
      const std::int32_t e = sorted.data[n].end;
      byPoint_.data[n] = e;
      if (n == 0 || !SamePoint(sorted.data[n].point, sorted.data[n - 1].point)) {
        Group group;
        group.begin = n;
        group.bucket = BucketOf(e);  // every end of the group was filed in the same bucket
        groups_.Push(group);
        points.Push(sorted.data[n].point);
        if (IsOutOfMemory()) return false;
      }
      ++groups_.data[groups_.count - 1].size;
      state_.data[e / 2].group[e % 2] = groups_.count - 1;
    }
    sorted.Clear();
    const std::int32_t groups = groups_.count;
    if (IsOutOfMemory() || !tree_.Init(ends)) return false;
    if (!ListNearGroups(points, ends)) return false;
    Stack<DVector> directions;
    Stack<std::int32_t> ids;
    for (std::int32_t g = 0; g < groups; ++g) {
      Group& group = groups_.data[g];
      if (group.size < kTreeFrom) continue;
      directions.count = ids.count = 0;
      for (std::int32_t n = group.begin; n < group.begin + group.size; ++n) {
        directions.Push(Leaving(byPoint_.data[n]));
        ids.Push(byPoint_.data[n]);
      }
      if (IsOutOfMemory()) return false;
      group.tree = tree_.AddTree(directions.data, ids.data, group.size);
      if (group.tree < 0) return false;
    }
    return true;
  }

  // Lists for each group the groups whose points lie within the tolerance of its point, so that
  // a step finds them without the hash. The groups come in the order of their x, so those within
  // the tolerance of a group on x are a run of its neighbours, which moves on as the group does.
  // A group with a long run (many points across the tolerance on x), or whose list would take
  // the lists past a few entries per end, is left to the spatial hash, which is built only then,
  // and only over the runs of such groups: every group within the tolerance of one lies in its
  // run. False when memory runs out or the hash is needed and cannot be built.
  bool ListNearGroups(const Stack<DVector>& points, std::int32_t ends) {
    const std::int64_t room = 4 * static_cast<std::int64_t>(ends) + 64;
    Stack<std::uint8_t> hashed;  // per group: whether the hash must hold it; empty while none must
    std::int32_t marked = 0;     // the groups below it have been looked at for marking
    std::int32_t lo = 0, hi = 0;  // the run of the group on x
    for (std::int32_t g = 0; g < groups_.count; ++g) {
      const DVector& p = points.data[g];
      while (std::fabs(points.data[lo].x - p.x) > tol_) ++lo;  // stops at g itself at the latest
      if (hi < g) hi = g;
      while (hi + 1 < groups_.count && std::fabs(points.data[hi + 1].x - p.x) <= tol_) ++hi;
      if (hi - lo >= kLongestRun || near_.count + (hi - lo + 1) > room) {
        hashed.SetCount(groups_.count);
        if (IsOutOfMemory()) return false;
        // Runs only move on, so each group is marked at most once.
        for (marked = std::max(marked, lo); marked <= hi; ++marked) hashed.data[marked] = 1;
        continue;
      }
      Group& group = groups_.data[g];
      group.nearBegin = near_.count;
      for (std::int32_t h = lo; h <= hi; ++h)
        if (ApproxEqual(points.data[h], p, tol_)) near_.Push(h);
      if (IsOutOfMemory()) return false;
      group.nearCount = near_.count - group.nearBegin;
    }
    if (hashed.count == 0) return true;
    return grid_.Build(
        groups_.count, tol_, [&](std::int32_t g) { return points.data[g]; },
        [&](std::int32_t g) { return hashed.data[g] != 0; });
  }

  // Piece end e: the a of piece e / 2 for an even e, its b for an odd one.
  const DVector& EndOf(std::int32_t e) const {
    const LineSegment& s = pieces_.data[e / 2];
    return e % 2 ? s.b : s.a;
  }

  // The unit direction in which end e's piece leaves it.
  DVector Leaving(std::int32_t e) const {
    const LineSegment& s = pieces_.data[e / 2];
    return e % 2 ? Normalize(Minus(s.a, s.b)) : Normalize(Minus(s.b, s.a));
  }

  std::int32_t& BucketOf(std::int32_t entry) { return state_.data[entry / 2].bucket[entry % 2]; }
  std::int32_t& PlaceOf(std::int32_t entry) { return state_.data[entry / 2].place[entry % 2]; }

  void Unfile(std::int32_t e) {
    const std::int32_t b = BucketOf(e);
    std::int32_t* bucket = entries_.data + start_.data[b];
    const std::int32_t at = PlaceOf(e);
    const std::int32_t last = --live_.data[b];
    if (at != last) {
      bucket[at] = bucket[last];
      PlaceOf(bucket[at]) = at;
    }
  }

  // The buckets one query reads, in the order it reads them.
  struct Query {
    std::int64_t buckets[2];
    std::int64_t rankBase;  // the query's place among the two of a step
  };

  // The buckets a query of `end` reads, at the first or the last end of the polyline.
  Query QueryOf(const DVector& end, bool atFirst) const {
    const double key = Length(end);
    const std::int64_t i = index_.IndexOf(key);
    return Query{{i, index_.NeighbourOf(i, key)}, atFirst ? 0 : 4};
  }

  // Looks at the pieces of the buckets query q of `end` reads, for an end equal to `end`;
  // `inward` is the polyline's direction from `end` to its neighbouring point. Each candidate
  // carries its rank in the reading: the query, the bucket, the entry's place, then a before b.
  void Consider(const Query& q, const DVector& end, std::int32_t endId, const DVector& inward, bool atFirst) {
    if (indexed_ && ConsiderNear(end, endId, inward, atFirst, q)) return;
    for (int r = 0; r < 2; ++r) {
      const std::int64_t b = q.buckets[r];
      if (b < 0 || b >= live_.count) continue;
      const std::int32_t* bucket = entries_.data + start_.data[b];
      for (std::int32_t n = 0; n < live_.data[b]; ++n) {
        const std::int32_t k = bucket[n] / 2;
        const LineSegment& s = pieces_.data[k];
        const std::int64_t rank = Rank(q, r, n);
        if (ApproxEqual(s.a, end, tol_))
          Offer(k, atFirst ? kBeforeFromA : kAfterFromA, !SamePoint(s.a, end),
                Dot(inward, Normalize(Minus(s.b, s.a))), rank);
        if (ApproxEqual(s.b, end, tol_))
          Offer(k, atFirst ? kBeforeFromB : kAfterFromB, !SamePoint(s.b, end),
                Dot(inward, Normalize(Minus(s.a, s.b))), rank + 1);
      }
    }
  }

  static std::int64_t Rank(const Query& q, int bucket, std::int32_t place) {
    return (((q.rankBase + 2 * bucket) << 32) + place) * 2;
  }

  // The same candidates found from the end points near `end`, which is piece end `endId`'s
  // point. The ends at that very point come first: when one of them is live, no end of another
  // point can win. False, offering nothing, when the hash cannot answer for this point.
  bool ConsiderNear(const DVector& end, std::int32_t endId, const DVector& inward, bool atFirst, const Query& q) {
    const std::int32_t ownId = state_.data[endId / 2].group[endId % 2];
    const Group& own = groups_.data[ownId];
    OfferGroup(own, false, inward, atFirst, q);
    if (best_ >= 0 || own.nearCount == 1) return true;  // every list holds the group itself
    if (own.nearCount >= 0) {
      for (std::int32_t i = own.nearBegin; i < own.nearBegin + own.nearCount; ++i)
        if (near_.data[i] != ownId) OfferGroup(groups_.data[near_.data[i]], true, inward, atFirst, q);
      return true;
    }
    return grid_.ForEachNear(end, [&](std::int32_t g) {
      const Group& group = groups_.data[g];
      if (g != ownId && ApproxEqual(EndOf(byPoint_.data[group.begin]), end, tol_))
        OfferGroup(group, true, inward, atFirst, q);
    });
  }

  // Offers the ends of a group that lies within the tolerance of the polyline's end; `missed`
  // when its point is not the end's own.
  void OfferGroup(const Group& group, bool missed, const DVector& inward, bool atFirst, const Query& q) {
    if (group.tree >= 0 && InQuery(q, group.bucket) >= 0) {
      // Every live end of the group is a candidate through its own entry. The tree's copy of
      // an end's direction gives the dot product its piece would, so the piece's points are
      // not read, and an end that leaves less straight than the best so far is not offered.
      // A group of another point is looked at only when the end's own point offered nothing,
      // so the best so far is always of the group's kind, and its dot product a bound.
      tree_.Search(
          group.tree, inward, [&] { return best_ >= 0 ? bestDot_ : 2.0; },
          [&](std::int32_t e, const DVector& leaving) {
            const double dot = Dot(inward, leaving);
            if (best_ < 0 || !(dot > bestDot_)) OfferEnd(e, missed, [dot] { return dot; }, atFirst, q);
          });
      return;
    }
    for (std::int32_t n = group.begin; n < group.begin + group.size; ++n) {
      const std::int32_t e = byPoint_.data[n];
      OfferEnd(e, missed, [&] { return Dot(inward, Leaving(e)); }, atFirst, q);
    }
  }

  // 0 or 1 for the bucket's place in the query, -1 when the query does not read it.
  static int InQuery(const Query& q, std::int32_t bucket) { return InQuery(q.buckets, bucket); }
  static int InQuery(const std::int64_t (&buckets)[2], std::int32_t bucket) {
    return bucket == buckets[0] ? 0 : bucket == buckets[1] ? 1 : -1;
  }

  // Offers end e, already known to lie within the tolerance of the polyline's end, when its
  // piece is still there and the query reads one of the piece's entries; ranked by the first.
  // dotOf() gives the dot product of the polyline's inward direction with the way e leaves,
  // asked only for an end that is offered.
  template <typename DotOf>
  void OfferEnd(std::int32_t e, bool missed, DotOf&& dotOf, bool atFirst, const Query& q) {
    const std::int32_t k = e / 2;
    if (removed_.data[k]) return;
    const PieceState& state = state_.data[k];
    std::int64_t rank = -1;
    for (int side = 0; side < 2; ++side) {
      const int r = InQuery(q, state.bucket[side]);
      if (r < 0) continue;
      const std::int64_t here = Rank(q, r, state.place[side]);
      if (rank < 0 || here < rank) rank = here;
    }
    if (rank < 0) return;
    const bool atB = e % 2 != 0;
    const Continuation how = atFirst ? (atB ? kBeforeFromB : kBeforeFromA) : (atB ? kAfterFromB : kAfterFromA);
    Offer(k, how, missed, dotOf(), rank + (atB ? 1 : 0));
  }

  // A piece whose end is the polyline's end itself wins over one whose end only lies within the
  // tolerance of it (`missed`); then the straightest continuation, and of equally straight ones
  // the first in the reading. Where many pieces far shorter than the tolerance meet, an end
  // merely near could lie behind the polyline's end and turn it back on itself, while the piece
  // that goes on from the end itself would be left over as a speck.
  void Offer(std::int32_t k, Continuation how, bool missed, double dot, std::int64_t rank) {
    if (best_ >= 0) {
      if (missed != bestMissed_) {
        if (missed) return;
      } else if (!(dot < bestDot_ || (dot == bestDot_ && rank < bestRank_))) {
        return;
      }
    }
    best_ = k;
    bestHow_ = how;
    bestMissed_ = missed;
    bestDot_ = dot;
    bestRank_ = rank;
  }

  // The best continuation one query found on its own, and the buckets it read.
  struct EndAnswer {
    bool known = false;
    std::int64_t buckets[2] = {-1, -1};
    std::int32_t best = -1;
    Continuation how = kBeforeFromA;
    bool missed = false;
    double dot = 0.0;
    std::int64_t rank = 0;
  };

  // Answers the query of one polyline end by itself, or keeps its answer from the step before.
  // A step changes one end; the other end's query reads the same buckets with the same point and
  // direction, and its answer can only change when the piece taken had an entry in one of them,
  // since only that piece died and only entries of its buckets moved. Kept only with the ends
  // indexed: every dot product is then finite, so the best of both ends is the best of the two
  // answers whichever is found first.
  void Answer(EndAnswer& answer, const DVector& end, std::int32_t endId, const DVector& inward, bool atFirst) {
    if (answer.known) return;
    best_ = -1;
    const Query q = QueryOf(end, atFirst);
    Consider(q, end, endId, inward, atFirst);
    answer.buckets[0] = q.buckets[0];
    answer.buckets[1] = q.buckets[1];
    answer.known = indexed_;
    answer.best = best_;
    answer.how = bestHow_;
    answer.missed = bestMissed_;
    answer.dot = bestDot_;
    answer.rank = bestRank_;
  }

  // Forgets an answer that piece k's removal may have changed.
  void Forget(EndAnswer& answer, std::int32_t k) const {
    for (const std::int32_t bucket : state_.data[k].bucket)
      if (InQuery(answer.buckets, bucket) >= 0) answer.known = false;
  }

  // Grows the polyline at both ends. Points put in front gather in `front_`, nearest first, so
  // that growing at the front costs no more than growing at the back.
  void Grow(Polyline& p, std::int32_t firstEnd, std::int32_t lastEnd) {
    while (front_.count > 0) front_.Pop();
    EndAnswer atFirst, atLast;
    while (left_ > 0) {
      if (steps_++ % 100 == 0) ProgressPoll();
      const DVector first = PointOf(p, 0), second = PointOf(p, 1);
      const DVector last = p.data[p.count - 1];
      const DVector beforeLast = p.data[p.count - 2];  // the back always holds the first piece
      Answer(atFirst, first, firstEnd, Normalize(Minus(second, first)), true);
      Answer(atLast, last, lastEnd, Normalize(Minus(beforeLast, last)), false);
      best_ = -1;
      if (atFirst.best >= 0) Offer(atFirst.best, atFirst.how, atFirst.missed, atFirst.dot, atFirst.rank);
      if (atLast.best >= 0) Offer(atLast.best, atLast.how, atLast.missed, atLast.dot, atLast.rank);
      if (best_ < 0) break;
      const bool inFront = bestHow_ == kBeforeFromA || bestHow_ == kBeforeFromB;
      (inFront ? atFirst : atLast).known = false;
      Forget(inFront ? atLast : atFirst, best_);
      const LineSegment s = pieces_.data[best_];
      switch (bestHow_) {
        case kBeforeFromA:
          front_.Push(s.b);
          firstEnd = 2 * best_ + 1;
          break;
        case kBeforeFromB:
          front_.Push(s.a);
          firstEnd = 2 * best_;
          break;
        case kAfterFromA:
          p.Push(s.b);
          lastEnd = 2 * best_ + 1;
          break;
        default:
          p.Push(s.a);
          lastEnd = 2 * best_;
          break;
      }
      Remove(best_);
    }
    if (front_.count > 0) JoinFront(p);
  }

  // Point i of the polyline with the points in front of it.
  DVector PointOf(const Polyline& p, std::int32_t i) const {
    return i < front_.count ? front_.data[front_.count - 1 - i] : p.data[i - front_.count];
  }

  void JoinFront(Polyline& p) {
    Polyline whole;
    whole.Reserve(front_.count + p.count);
    for (std::int32_t i = front_.count - 1; i >= 0; --i) whole.Push(front_.data[i]);
    for (std::int32_t i = 0; i < p.count; ++i) whole.Push(p.data[i]);
    p.Assign(whole);
  }

  // Leaves the pieces not used in the stack, in their order.
  void KeepUnused() {
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < total_; ++k)
      if (!removed_.data[k]) pieces_.data[kept++] = pieces_.data[k];
    while (pieces_.count > kept) pieces_.Pop();
  }

  Stack<LineSegment>& pieces_;
  PolylineList& out_;
  double tol_;
  const ExportSettings* settings_;
  std::int32_t total_;
  std::int32_t left_ = 0;
  std::int64_t steps_ = 0;
  BucketIndex index_;
  Stack<DVector> front_;
  Stack<PieceState> state_;
  Stack<std::uint8_t> removed_;  // per piece
  Stack<std::int32_t> entries_;   // the buckets one after the other
  Stack<std::int32_t> start_;     // per bucket: where its slice begins
  Stack<std::int32_t> live_;      // per bucket: how many entries it still holds
  bool indexed_ = false;            // the ends near a point are found through the members below
  Stack<std::int32_t> byPoint_;     // the ends sorted by their point, so that groups are slices
  Stack<Group> groups_;             // the groups of ends at one point
  Stack<std::int32_t> near_;        // the groups' lists of near groups, one after the other
  EndPointGrid grid_;               // the groups' points, when some group has no list
  DirectionTree tree_;
  std::int32_t best_ = -1;
  Continuation bestHow_ = kBeforeFromA;
  bool bestMissed_ = false;
  double bestDot_ = 0.0;
  std::int64_t bestRank_ = 0;
};

}  // namespace

void ChainLinePolylines(Stack<LineSegment>& pieces, PolylineList& out, double tol,
                        const ExportSettings* settings) {
  LineChainer chainer(pieces, out, tol, settings);
  chainer.Run();
}

void ChainLinePolylinesFromVector(const Stack<LineSegment>& pieces, PolylineList& out, double tol,
                                  const ExportSettings* settings) {
  Stack<LineSegment> copy(pieces);
  if (copy.count != pieces.count) return;
  ChainLinePolylines(copy, out, tol, settings);
}
