#include <algorithm>
#include <cmath>

#include "bsp/EndPointGrid.h"
#include "bsp/OutlineTracer.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"

// The tracer finds the pieces and chain ends near a point in a spatial hash instead of testing
// every remaining one, and ranks what it finds by stack and list order, so it takes the same
// pieces and makes the same contours as a test of all of them in order would, at a cost that
// grows with the number of pieces meeting at each point rather than with all pieces.

namespace {

constexpr double kClosed = 0.00001;  // per axis: a chain whose ends agree so is closed
constexpr float kDegreesPerRadian = 57.2957795f;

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
      stack_.RemoveSwap(0);
      std::int32_t lastId = firstId;
      bool closed = false;
      while (stack_.Count() > 0) {
        const std::int32_t pos = ChooseNext(*chain);
        if (pos < 0) break;
        lastId = stack_.IdAt(pos);
        chain->Push(stack_.At(pos).b);
        stack_.RemoveSwap(pos);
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
    const bool found = gridUsable_ && grid_.ForEachNear(end, [&](std::int32_t e) {
      if (e % 2) return;
      const std::int32_t pos = stack_.PositionOf(e / 2);
      if (pos >= 0) ConsiderPiece(pos, end, before);
    });
    if (!found) {
      EmptyCandidates();
      for (std::int32_t pos = 0; pos < stack_.Count(); ++pos) ConsiderPiece(pos, end, before);
    }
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
