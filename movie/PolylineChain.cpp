#include <algorithm>
#include <cmath>
#include <limits>

#include "export/OutOfMemory.h"
#include "movie/PolylineTools.h"

namespace {

bool Matches(const DVector& a, const DVector& b, double tol) { return ApproxEqual(a, b, tol) != 0; }

// The unit direction that leaves polyline p at its first (atFirst) or last point.
DVector Leaving(const Polyline& p, bool atFirst) {
  const std::int32_t n = p.count;
  if (n < 2) return DVector(0, 0, 0);  // a single point leaves in no direction
  return atFirst ? Normalize(Minus(p.data[1], p.data[0])) : Normalize(Minus(p.data[n - 2], p.data[n - 1]));
}

// The four ways a candidate c can meet s, in the order they are tried.
struct Pairing {
  bool cFirst, sFirst;
};
constexpr Pairing kPairings[4] = {{true, true}, {false, true}, {true, false}, {false, false}};

// Joins c onto s by the pairing, leaving out c's matching end point. False (s unchanged) when
// the joined polyline cannot be stored.
bool Splice(Polyline& s, const Polyline& c, int pairing) {
  const std::int32_t n = c.count;
  Polyline joined;
  joined.Reserve(s.count + n - 1);
  switch (pairing) {
    case 0:  // c reversed, without its first point, in front
      for (std::int32_t i = n - 1; i >= 1; --i) joined.Push(c.data[i]);
      break;
    case 1:  // c without its last point, in front
      for (std::int32_t i = 0; i <= n - 2; ++i) joined.Push(c.data[i]);
      break;
    default:
      break;
  }
  for (std::int32_t i = 0; i < s.count; ++i) joined.Push(s.data[i]);
  if (pairing == 2) {
    for (std::int32_t i = 1; i < n; ++i) joined.Push(c.data[i]);
  } else if (pairing == 3) {
    for (std::int32_t i = n - 2; i >= 0; --i) joined.Push(c.data[i]);
  }
  if (joined.count != s.count + n - 1) return false;
  s.Assign(joined);
  return s.count == joined.count;
}

// An index of the polylines' end points by grid cell, so that the pieces that can join a
// polyline are found among its neighbours instead of among all of them. Cells are twice tol
// wide, so two points within tol of each other on both axes lie in the same or neighbouring
// cells, whatever the rounding of the cell numbers. Only the polylines after the one being
// extended are looked up, and their ends do not change until they are joined on and gone, so
// the entries made at the start stay true.
class EndIndex {
 public:
  // False when the index cannot serve the list: a tolerance that is not a positive number,
  // a polyline of fewer than two points, a point not finite or too far out for a cell number,
  // or no memory.
  bool Build(PolylineList& list, double tol) {
    if (!(tol > 0.0) || !(tol < 1e300)) return false;
    cell_ = 2.0 * tol;
    std::int32_t size = 16;
    while (size < 2 * list.count && size < (1 << 29)) size *= 2;
    heads_.SetCount(size);
    seen_.SetCount(list.count);
    if (IsOutOfMemory() || heads_.count != size || seen_.count != list.count) return false;
    for (std::int32_t i = 0; i < size; ++i) heads_.data[i] = -1;
    for (std::int32_t i = 0; i < list.count; ++i) {
      const Polyline* p = list.data[i];
      if (!p || p->count < 2 || !Add(i, *p)) return false;
    }
    return true;
  }

  // Records both ends of polyline id. False when an end cannot be indexed.
  bool Add(std::int32_t id, const Polyline& p) {
    return Insert(id, p.data[0]) && Insert(id, p.data[p.count - 1]);
  }

  // Appends to out, in ascending order, every polyline after `after` that is still in the list
  // and has an end in a cell next to one of p's ends.
  void Near(const Polyline& p, std::int32_t after, Polyline* const* items,
            Stack<std::int32_t>& out) {
    out.count = 0;
    ++stamp_;
    for (int end = 0; end < 2; ++end) {
      const DVector& v = end == 0 ? p.data[0] : p.data[p.count - 1];
      std::int64_t cx, cy;
      if (!Cell(v, cx, cy)) continue;
      for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
          for (std::int32_t n = heads_.data[Slot(cx + dx, cy + dy)]; n >= 0; n = nodes_.data[n].next) {
            const Node& node = nodes_.data[n];
            if (node.cx != cx + dx || node.cy != cy + dy || node.id <= after) continue;
            const Polyline* c = items[node.id];
            if (!c || seen_.data[node.id] == stamp_) continue;
            seen_.data[node.id] = stamp_;
            out.Push(node.id);
          }
    }
    std::sort(out.data, out.data + out.count);
  }

 private:
  struct Node {
    std::int64_t cx = 0, cy = 0;
    std::int32_t id = 0, next = -1;
  };
  double cell_ = 1.0;
  Stack<std::int32_t> heads_;
  Stack<Node> nodes_;
  Stack<std::int32_t> seen_;
  std::int32_t stamp_ = 0;

  bool Cell(const DVector& v, std::int64_t& cx, std::int64_t& cy) const {
    const double fx = std::floor(v.x / cell_), fy = std::floor(v.y / cell_);
    constexpr double kLimit = 1e15;  // well inside the 64-bit cell numbers and their neighbours
    if (!(std::fabs(fx) < kLimit && std::fabs(fy) < kLimit && std::isfinite(v.z))) return false;
    cx = static_cast<std::int64_t>(fx);
    cy = static_cast<std::int64_t>(fy);
    return true;
  }

  std::int32_t Slot(std::int64_t cx, std::int64_t cy) const {
    const std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^
                            static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::int32_t>((h ^ (h >> 29)) & static_cast<std::uint64_t>(heads_.count - 1));
  }

  bool Insert(std::int32_t id, const DVector& v) {
    Node node;
    if (!Cell(v, node.cx, node.cy)) return false;
    node.id = id;
    const std::int32_t slot = Slot(node.cx, node.cy);
    node.next = heads_.data[slot];
    const std::int32_t before = nodes_.count;
    nodes_.Push(node);
    if (nodes_.count == before) return false;
    heads_.data[slot] = before;
    return true;
  }
};

}  // namespace

void ChainSegments(Stack<LineSegment>& segments, PolylineList& list, double tol) {
  while (segments.count > 0) {
    const LineSegment piece = segments.Pop();
    auto* p = new Polyline;
    if (!p) {  // without memory the piece is dropped, and the export stops after the frame
      SetOutOfMemory();
      continue;
    }
    p->Push(piece.a);
    p->Push(piece.b);
    if (p->count != 2) {
      delete p;
      continue;
    }
    list.Add(p);
  }

  // Joined polylines leave the list at the end, so the others keep their places meanwhile.
  // Without a usable index every later polyline is a candidate.
  Polyline** items = list.data;
  const std::int32_t n = list.count;
  EndIndex index;
  bool indexed = index.Build(list, tol);
  Stack<std::int32_t> candidates;
  for (std::int32_t r = 0; r < n; ++r) {
    if (!items[r] || items[r]->count == 0) continue;  // no points: no ends to meet
    Polyline& s = *items[r];
    for (;;) {
      if (indexed) {
        index.Near(s, r, items, candidates);
        indexed = !IsOutOfMemory();
      }
      if (!indexed) {
        candidates.count = 0;
        for (std::int32_t ci = r + 1; ci < n; ++ci)
          if (items[ci]) candidates.Push(ci);
      }
      std::int32_t best = -1;
      int bestPairing = 0;
      double bestDot = std::numeric_limits<double>::infinity();
      for (std::int32_t k = 0; k < candidates.count; ++k) {
        const std::int32_t ci = candidates.data[k];
        const Polyline& c = *items[ci];
        if (c.count == 0) continue;
        for (int pk = 0; pk < 4; ++pk) {
          const Pairing& pairing = kPairings[pk];
          const DVector& cEnd = pairing.cFirst ? c.data[0] : c.data[c.count - 1];
          const DVector& sEnd = pairing.sFirst ? s.data[0] : s.data[s.count - 1];
          if (!Matches(cEnd, sEnd, tol)) continue;
          // The smaller the dot of the two leaving directions, the straighter the joint; ties
          // keep the earlier candidate and pairing.
          const double dot = Dot(Leaving(c, pairing.cFirst), Leaving(s, pairing.sFirst));
          if (dot < bestDot) {
            bestDot = dot;
            best = ci;
            bestPairing = pk;
          }
        }
      }
      if (best < 0 || !Splice(s, *items[best], bestPairing)) break;
      delete items[best];
      items[best] = nullptr;  // s has new ends: look again
    }
  }
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (items[i]) items[kept++] = items[i];
  for (std::int32_t i = kept; i < n; ++i) items[i] = nullptr;
  list.count = kept;
}
