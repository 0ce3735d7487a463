#include <algorithm>
#include <cmath>

#include "bsp/DirectionTree.h"
#include "bsp/EndPointGrid.h"
#include "bsp/OutlineTracer.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"

// The tracer finds the pieces and chain ends near a point in a spatial hash instead of testing
// every remaining one, and ranks what it finds by stack and list order, so it takes the same
// pieces and makes the same contours as a test of all of them in order would, at a cost that
// grows with the number of pieces meeting at each point rather than with all pieces.
//
// Where many pieces start at one point, as the spokes of a fan leave its centre, a tree of their
// directions offers only those whose turn can be the smallest: the pseudo-angle grows as the dot
// product with the way back falls (on the turning side) or rises (on the other side), so a piece
// whose dot product lies well beyond the best one's of its side cannot win, not even by rounding.

namespace {

constexpr double kClosed = 0.00001;  // per axis: a chain whose ends agree so is closed
constexpr float kDegreesPerRadian = 57.2957795f;
// A point where at least this many pieces start gets a tree of their directions.
constexpr std::int32_t kTreeFrom = 32;
// Dot products this far below the best of their side give a turn larger in single precision
// too: far beyond the rounding of the dot product, the acos and the degrees.
constexpr double kTurnMargin = 1e-5;

double Distance2(const DVector& p, const DVector& q) {
  const DVector d = Minus(p, q);
  return Dot(d, d);
}

// The acos of the rounded dot product in degrees, single precision: 0 for 1 or more, 180 for -1
// or less.
float TurnDegrees(double dot) {
  const float d = static_cast<float>(dot);
  if (d >= 1.0f) return 0.0f;
  if (d <= -1.0f) return 180.0f;
  return std::acos(d) * kDegreesPerRadian;
}

// The remaining pieces in their stack. Pieces leave by the last one moving into their place;
// the stack position of every piece (by its number in the input) is kept up to date.
class PieceStack {
 public:
  explicit PieceStack(Stack<LineSegment>& pieces) : pieces_(pieces) {}

  bool Init() {
    const std::int32_t n = pieces_.count;
    idAt_.SetCount(n);
    posOf_.SetCount(n);
    if (idAt_.count != n || posOf_.count != n) return false;
    for (std::int32_t i = 0; i < n; ++i) idAt_.data[i] = posOf_.data[i] = i;
    return true;
  }

  std::int32_t Count() const { return pieces_.count; }
  const LineSegment& At(std::int32_t pos) const { return pieces_.data[pos]; }
  std::int32_t IdAt(std::int32_t pos) const { return idAt_.data[pos]; }
  std::int32_t PositionOf(std::int32_t id) const { return posOf_.data[id]; }  // -1 once removed

  void RemoveSwap(std::int32_t pos) {
    const std::int32_t last = pieces_.count - 1;
    posOf_.data[idAt_.data[pos]] = -1;
    if (pos != last) {
      idAt_.data[pos] = idAt_.data[last];
      posOf_.data[idAt_.data[pos]] = pos;
    }
    pieces_.RemoveSwap(pos);
  }

 private:
  Stack<LineSegment>& pieces_;
  Stack<std::int32_t> idAt_;
  Stack<std::int32_t> posOf_;
};

// A chain that did not close, with room to grow at its front: its points are `front` read
// backwards, then `back`. Its ends are known by the piece ends they are (2 × piece for a,
// 2 × piece + 1 for b), under which the end grid files them.
struct OpenChain {
  Polyline* back = nullptr;  // owned
  Stack<DVector> front;
  std::int32_t firstEnd = -1, lastEnd = -1;
  bool open = false;

  OpenChain() = default;
  OpenChain(const OpenChain& other) { *this = other; }
  // Hands the chain over: the stack moves chains only by assignment, and resets the slot left.
  OpenChain& operator=(const OpenChain& other) {
    back = other.back;
    front.Assign(other.front);
    firstEnd = other.firstEnd;
    lastEnd = other.lastEnd;
    open = other.open;
    return *this;
  }

  std::int32_t Count() const { return front.count + back->count; }
  DVector Point(std::int32_t i) const {
    return i < front.count ? front.data[front.count - 1 - i] : back->data[i - front.count];
  }
  DVector First() const { return Point(0); }
  DVector Last() const { return back->data[back->count - 1]; }

  // The chain as one polyline, handed over; null without memory (the chain is then dropped).
  Polyline* Release() {
    Polyline* p = back;
    back = nullptr;
    open = false;
    if (front.count == 0) return p;
    auto* whole = new Polyline;
    if (whole) {
      whole->Reserve(front.count + p->count);
      for (std::int32_t i = front.count - 1; i >= 0; --i) whole->Push(front.data[i]);
      for (std::int32_t i = 0; i < p->count; ++i) whole->Push(p->data[i]);
    }
    delete p;
    front.Clear();
    return whole;
  }
  void Discard() {
    delete back;
    back = nullptr;
    front.Clear();
    open = false;
  }
};

// The four ways two open chains can meet, in the order they rank on equal distances.
enum Pairing { kLastFirst = 0, kLastLast = 1, kFirstFirst = 2, kFirstLast = 3 };

std::int32_t PairingOf(const OutlineCandidate& c) {
  return (c.thisFirst ? 2 : 0) + (c.otherLast ? 1 : 0);
}

OutlineCandidate ChainCandidate(std::int32_t other, double d2, std::int32_t pairing) {
  OutlineCandidate c;
  c.index = other;
  c.distance2 = d2;
  c.thisFirst = pairing >= kFirstFirst;
  c.thisLast = !c.thisFirst;
  c.otherLast = pairing == kLastLast || pairing == kFirstLast;
  c.otherFirst = !c.otherLast;
  return c;
}

class FillTracer {
 public:
  FillTracer(Stack<LineSegment>& pieces, PolylineList& out, double tol, const ExportSettings* settings)
      : stack_(pieces), out_(out), tol2_(tol * tol), settings_(settings), total_(pieces.count) {
    reach_ = std::fabs(tol);
  }
  ~FillTracer() {
    for (std::int32_t k = 0; k < open_.count; ++k) open_.data[k].Discard();
  }

  void Run() {
    if (!stack_.Init()) return;
    gridUsable_ = grid_.Build(2 * total_, reach_, [&](std::int32_t e) {
      const LineSegment& s = stack_.At(e / 2);
      return e % 2 ? s.b : s.a;
    });
    startsUsable_ = IndexStarts();
    if (!TraceChains()) return;  // cancelled: the open chains are discarded
    JoinOpenChains();
    ProgressPoll();
  }

 private:
  // Phase 1: chains head to tail. False on a cancel.
  bool TraceChains() {
    while (stack_.Count() > 0) {
      ProgressPoll();
      if (BreakRequested(settings_)) return false;
      auto* chain = new Polyline;
      if (!chain) return true;
      const LineSegment start = stack_.At(0);
      const std::int32_t firstId = stack_.IdAt(0);
      chain->Push(start.a);
      chain->Push(start.b);
      if (chain->count != 2) {
        delete chain;
        return true;
      }
      Take(0);
      std::int32_t lastId = firstId;
      bool closed = false;
      while (stack_.Count() > 0) {
        const std::int32_t pos = ChooseNext(*chain);
        if (pos < 0) break;
        lastId = stack_.IdAt(pos);
        chain->Push(stack_.At(pos).b);
        Take(pos);
        if (ApproxEqual(chain->data[0], chain->data[chain->count - 1], kClosed)) {
          closed = true;
          break;
        }
      }
      if (closed) {
        out_.Add(chain);
        continue;
      }
      OpenChain c;
      c.back = chain;
      c.firstEnd = 2 * firstId;
      c.lastEnd = 2 * lastId + 1;
      c.open = true;
      const std::int32_t before = open_.count;
      open_.Push(c);
      c.back = nullptr;
      if (open_.count == before) delete chain;
    }
    return true;
  }

  // Adds piece pos as a candidate when its a lies within the tolerance of the chain's end.
  void ConsiderPiece(std::int32_t pos, const DVector& end, const DVector& before) {
    const LineSegment& s = stack_.At(pos);
    const double d2 = Distance2(s.a, end);
    if (!(d2 < tol2_)) return;
    OutlineCandidate c;
    c.index = pos;
    c.distance2 = d2;
    c.angle = OutlinePseudoAngle(Minus(before, end), Minus(s.b, s.a));
    candidates_.Push(c);
  }

  // The stack position of the piece that continues the chain, or -1.
  std::int32_t ChooseNext(const Polyline& chain) {
    const DVector end = chain.data[chain.count - 1];
    const DVector before = chain.data[chain.count - 2];
    EmptyCandidates();
    // Pieces that start exactly at the end are the only ones the choice can fall on when there
    // are any; the others only count when there are none.
    if (ConsiderExactStarts(end, before) && candidates_.count > 0) return Choose();
    EmptyCandidates();
    const bool found = gridUsable_ && grid_.ForEachNear(end, [&](std::int32_t e) {
      if (e % 2) return;
      const std::int32_t pos = stack_.PositionOf(e / 2);
      if (pos >= 0) ConsiderPiece(pos, end, before);
    });
    if (!found) {
      EmptyCandidates();
      for (std::int32_t pos = 0; pos < stack_.Count(); ++pos) ConsiderPiece(pos, end, before);
    }
    return Choose();
  }

  std::int32_t Choose() {
    if (candidates_.count == 0) return -1;
    SortByIndex();
    if (candidates_.count == 1) return candidates_.data[0].index;
    // Among the pieces that start exactly at the end, the smallest pseudo-angle; failing that
    // the nearest piece. The first in stack order wins a tie.
    std::int32_t best = -1;
    for (std::int32_t k = 0; k < candidates_.count; ++k) {
      const OutlineCandidate& c = candidates_.data[k];
      if (c.distance2 == 0.0 && (best < 0 || c.angle < candidates_.data[best].angle)) best = k;
    }
    if (best < 0) {
      for (std::int32_t k = 0; k < candidates_.count; ++k)
        if (best < 0 || candidates_.data[k].distance2 < candidates_.data[best].distance2) best = k;
    }
    return candidates_.data[best].index;
  }

  // Takes the piece at stack position pos, and its direction out of its hub's tree.
  void Take(std::int32_t pos) {
    const std::int32_t id = stack_.IdAt(pos);
    if (startsUsable_ && groupOf_.data[id] >= 0 && groupRoots_.data[groupOf_.data[id]] >= 0) tree_.Remove(id);
    stack_.RemoveSwap(pos);
  }

  // Groups the pieces by their exact start and gives each point where many start a tree of
  // their directions. False when it cannot serve: a tolerance that finds nothing, a piece whose
  // start or direction is not finite, or no memory.
  bool IndexStarts() {
    if (!(tol2_ > 0.0)) return false;
    groupOf_.SetCount(total_);
    order_.SetCount(total_);
    if (groupOf_.count != total_ || order_.count != total_ || !tree_.Init(total_)) return false;
    for (std::int32_t id = 0; id < total_; ++id) {
      const LineSegment& s = stack_.At(id);
      if (!Finite(s.a) || !Finite(Normalize(Minus(s.b, s.a)))) return false;
      order_.data[id] = id;
      groupOf_.data[id] = -1;
    }
    std::sort(order_.data, order_.data + total_, [&](std::int32_t p, std::int32_t q) {
      const DVector a = stack_.At(p).a, b = stack_.At(q).a;
      return Before(a, b) || (SameStart(a, b) && p < q);
    });
    Stack<DVector> directions;
    for (std::int32_t begin = 0, end = 0; begin < total_; begin = end) {
      const DVector point = stack_.At(order_.data[begin]).a;
      for (end = begin + 1; end < total_ && SameStart(stack_.At(order_.data[end]).a, point);) ++end;
      const std::int32_t g = groupBegin_.count;
      groupBegin_.Push(begin);
      groupPoints_.Push(point);
      groupRoots_.Push(-1);
      if (IsOutOfMemory() || groupBegin_.count != g + 1 || groupPoints_.count != g + 1 ||
          groupRoots_.count != g + 1)
        return false;
      for (std::int32_t k = begin; k < end; ++k) groupOf_.data[order_.data[k]] = g;
      if (end - begin < kTreeFrom) continue;
      directions.count = 0;
      for (std::int32_t k = begin; k < end; ++k) {
        const LineSegment& s = stack_.At(order_.data[k]);
        directions.Push(Normalize(Minus(s.b, s.a)));
      }
      if (IsOutOfMemory()) return false;
      groupRoots_.data[g] = tree_.AddTree(directions.data, order_.data + begin, end - begin);
      if (groupRoots_.data[g] < 0) return false;
    }
    groupBegin_.Push(total_);
    return !IsOutOfMemory();
  }

  static bool SameStart(const DVector& p, const DVector& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }
  static bool Before(const DVector& p, const DVector& q) {
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.z < q.z;
  }
  static bool Finite(const DVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
  // Points this close to zero on an axis may lie at a squared distance that rounds to zero from
  // points other than themselves.
  static bool NearZero(const DVector& v) {
    constexpr double kTiny = 1e-140;
    return std::fabs(v.x) < kTiny || std::fabs(v.y) < kTiny || std::fabs(v.z) < kTiny;
  }

  // Offers the remaining pieces that start exactly at `end`; at a point where many start only
  // those that may turn least. False, offering nothing, when the starts cannot tell.
  bool ConsiderExactStarts(const DVector& end, const DVector& before) {
    if (!startsUsable_ || !Finite(end) || NearZero(end)) return false;
    const std::int32_t groups = groupRoots_.count;
    std::int32_t lo = 0, hi = groups;  // the first group not before end
    while (lo < hi) {
      const std::int32_t mid = lo + (hi - lo) / 2;
      if (Before(groupPoints_.data[mid], end)) lo = mid + 1;
      else hi = mid;
    }
    if (lo == groups || !SameStart(groupPoints_.data[lo], end)) return true;
    if (groupRoots_.data[lo] >= 0) {
      ConsiderHub(lo, end, before);
      return true;
    }
    for (std::int32_t k = groupBegin_.data[lo]; k < groupBegin_.data[lo + 1]; ++k)
      ConsiderLive(order_.data[k], end, before);
    return true;
  }

  void ConsiderLive(std::int32_t id, const DVector& end, const DVector& before) {
    const std::int32_t pos = stack_.PositionOf(id);
    if (pos >= 0) ConsiderPiece(pos, end, before);
  }

  void ConsiderHub(std::int32_t hub, const DVector& end, const DVector& before) {
    const DVector back = Minus(before, end);
    const DVector u = Normalize(back);
    if (!Finite(u)) {  // no way back to measure from: every piece there is offered
      tree_.Search(
          groupRoots_.data[hub], u, [] { return INFINITY; },
          [&](std::int32_t id, const DVector&) { ConsiderLive(id, end, before); });
      return;
    }
    const DVector away(-u.x, -u.y, -u.z);
    for (int positive = 1; positive >= 0; --positive) {
      // The positive side's largest dot product is the smallest one with the way ahead.
      const DVector query = positive ? away : u;
      double best = 2.0;
      found_.count = 0;
      tree_.Search(
          groupRoots_.data[hub], query, [&] { return best + kTurnMargin; },
          [&](std::int32_t id, const DVector&) {
            if (stack_.PositionOf(id) < 0) return;
            const LineSegment& s = stack_.At(stack_.PositionOf(id));
            const DVector ahead = Minus(s.b, s.a);
            if ((back.x * ahead.y - back.y * ahead.x > 0.0) != (positive != 0)) return;
            const DVector v = Normalize(ahead);
            const double dot = query.x * v.x + query.y * v.y + query.z * v.z;
            if (dot < best) best = dot;
            found_.Push({id, dot});
          });
      for (std::int32_t k = 0; k < found_.count; ++k)
        if (found_.data[k].dot <= best + kTurnMargin)
          ConsiderPiece(stack_.PositionOf(found_.data[k].id), end, before);
    }
  }

  void EmptyCandidates() {
    while (candidates_.count > 0) candidates_.Pop();
  }

  // Positions are unique: each piece is found once.
  void SortByIndex() {
    std::sort(candidates_.data, candidates_.data + candidates_.count,
              [](const OutlineCandidate& p, const OutlineCandidate& q) { return p.index < q.index; });
  }

  // Phase 2: open chains joined by their nearest ends, in list order, and closed.
  void JoinOpenChains() {
    if (open_.count == 0) return;
    endOwner_.SetCount(2 * total_);
    if (endOwner_.count != 2 * total_) gridUsable_ = false;
    for (std::int32_t e = 0; e < endOwner_.count; ++e) endOwner_.data[e] = -1;
    for (std::int32_t k = 0; k < open_.count && endOwner_.count > 0; ++k) {
      endOwner_.data[open_.data[k].firstEnd] = 2 * k;
      endOwner_.data[open_.data[k].lastEnd] = 2 * k + 1;
    }
    for (std::int32_t c = 0; c < open_.count;) {
      if (!open_.data[c].open) {
        ++c;
        continue;
      }
      const OutlineCandidate* best = ChooseJoin(c);
      if (!best) {
        OpenChain& chain = open_.data[c];
        const DVector first = chain.First();
        chain.back->Push(first);
        Output(c);
        continue;
      }
      Splice(c, best->index, PairingOf(*best));
      const OpenChain& chain = open_.data[c];
      if (ApproxEqual(chain.First(), chain.Last(), kClosed)) Output(c);
    }
  }

  void SetOwner(std::int32_t end, std::int32_t owner) {
    if (end >= 0 && end < endOwner_.count) endOwner_.data[end] = owner;
  }

  void Output(std::int32_t c) {
    OpenChain& chain = open_.data[c];
    SetOwner(chain.firstEnd, -1);
    SetOwner(chain.lastEnd, -1);
    Polyline* p = chain.Release();
    if (p) out_.Add(p);
  }

  // The nearest end of another open chain to an end of chain c; the earliest chain in the list,
  // then the earliest pairing, on equal distances. Null when none lies within the tolerance.
  const OutlineCandidate* ChooseJoin(std::int32_t c) {
    const OpenChain& chain = open_.data[c];
    const DVector ends[2] = {chain.Last(), chain.First()};
    EmptyCandidates();
    bool found = gridUsable_;
    for (int side = 0; side < 2 && found; ++side) {
      found = grid_.ForEachNear(ends[side], [&](std::int32_t e) {
        const std::int32_t owner = endOwner_.data[e];
        if (owner < 0 || owner / 2 == c) return;
        const OpenChain& other = open_.data[owner / 2];
        const bool otherLast = owner % 2 != 0;
        const double d2 = Distance2(ends[side], otherLast ? other.Last() : other.First());
        if (d2 < tol2_) candidates_.Push(ChainCandidate(owner / 2, d2, 2 * side + (otherLast ? 1 : 0)));
      });
    }
    if (!found) {
      EmptyCandidates();
      for (std::int32_t o = 0; o < open_.count; ++o) {
        const OpenChain& other = open_.data[o];
        if (o == c || !other.open) continue;
        for (std::int32_t pairing = 0; pairing < 4; ++pairing) {
          const DVector mine = pairing < kFirstFirst ? ends[0] : ends[1];
          const DVector theirs = pairing % 2 ? other.Last() : other.First();
          const double d2 = Distance2(mine, theirs);
          if (d2 < tol2_) candidates_.Push(ChainCandidate(o, d2, pairing));
        }
      }
    }
    const OutlineCandidate* best = nullptr;
    for (std::int32_t k = 0; k < candidates_.count; ++k) {
      const OutlineCandidate& cand = candidates_.data[k];
      if (!best || cand.distance2 < best->distance2 ||
          (cand.distance2 == best->distance2 &&
           (cand.index < best->index || (cand.index == best->index && PairingOf(cand) < PairingOf(*best)))))
        best = &cand;
    }
    return best;
  }

  // Joins open chain o onto chain c without o's meeting end point, and releases o.
  void Splice(std::int32_t c, std::int32_t o, std::int32_t pairing) {
    OpenChain& chain = open_.data[c];
    OpenChain& other = open_.data[o];
    const std::int32_t m = other.Count();
    switch (pairing) {
      case kLastFirst:
        for (std::int32_t i = 1; i < m; ++i) chain.back->Push(other.Point(i));
        SetOwner(chain.lastEnd, -1);
        chain.lastEnd = other.lastEnd;
        break;
      case kLastLast:
        for (std::int32_t i = m - 2; i >= 0; --i) chain.back->Push(other.Point(i));
        SetOwner(chain.lastEnd, -1);
        chain.lastEnd = other.firstEnd;
        break;
      case kFirstFirst:  // o's points from its last back to its second, in front
        for (std::int32_t i = 1; i < m; ++i) chain.front.Push(other.Point(i));
        SetOwner(chain.firstEnd, -1);
        chain.firstEnd = other.lastEnd;
        break;
      default:  // o's points from its first to its second-to-last, in front
        for (std::int32_t i = m - 2; i >= 0; --i) chain.front.Push(other.Point(i));
        SetOwner(chain.firstEnd, -1);
        chain.firstEnd = other.firstEnd;
        break;
    }
    SetOwner(other.firstEnd, -1);
    SetOwner(other.lastEnd, -1);
    SetOwner(chain.firstEnd, 2 * c);
    SetOwner(chain.lastEnd, 2 * c + 1);
    other.Discard();
  }

  PieceStack stack_;
  PolylineList& out_;
  double tol2_;
  double reach_ = 0.0;
  const ExportSettings* settings_;
  std::int32_t total_;
  EndPointGrid grid_;
  bool gridUsable_ = false;
  bool startsUsable_ = false;
  Stack<std::int32_t> order_;       // piece ids by their start
  Stack<std::int32_t> groupOf_;     // per piece: the group of pieces with its exact start
  Stack<std::int32_t> groupBegin_;  // per group: its first place in order_, then the end
  Stack<DVector> groupPoints_;      // per group: the start its pieces share
  Stack<std::int32_t> groupRoots_;  // per group: the root of its directions' tree, or -1
  DirectionTree tree_;
  struct Found {
    std::int32_t id;
    double dot;
  };
  Stack<Found> found_;
  Stack<OpenChain> open_;
  Stack<std::int32_t> endOwner_;  // per piece end: 2 × open chain + (0 first, 1 last), or -1
  Stack<OutlineCandidate> candidates_;
};

}  // namespace

double OutlinePseudoAngle(const DVector& back, const DVector& ahead) {
  const DVector u = Normalize(back), v = Normalize(ahead);
  const double dot = Dot(u, v);
  const double side = back.x * ahead.y - back.y * ahead.x;
  const float turn = TurnDegrees(dot);
  // Turns to the non-positive side go on round the circle: straight on stays 180, and the
  // sharper the turn to that side, the later it ranks, turning straight back last.
  return side > 0.0 ? turn : 360.0 - turn;
}

void TraceFillContours(Stack<LineSegment>& pieces, PolylineList& out, double tol,
                       const ExportSettings* settings) {
  FillTracer tracer(pieces, out, tol, settings);
  tracer.Run();
}

void TraceFillContoursFromVector(const Stack<LineSegment>& pieces, PolylineList& out, double tol,
                                 const ExportSettings* settings) {
  Stack<LineSegment> copy(pieces);
  if (copy.count != pieces.count) return;
  TraceFillContours(copy, out, tol, settings);
}
