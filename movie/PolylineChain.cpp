#include <limits>

#include "movie/PolylineTools.h"

namespace {

bool Matches(const DVector& a, const DVector& b, double tol) { return ApproxEqual(a, b, tol) != 0; }

double Dot(const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

DVector Minus(const DVector& a, const DVector& b) { return DVector(a.x - b.x, a.y - b.y, a.z - b.z); }

// The unit direction that leaves polyline p at its first (atFirst) or last point; a polyline
// of a single point leaves in no direction.
DVector Leaving(const Polyline& p, bool atFirst) {
  const std::int32_t n = p.count;
  if (n < 2) return DVector(0, 0, 0);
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

}  // namespace

void ChainSegments(Stack<LineSegment>& segments, PolylineList& list, double tol) {
  while (segments.count > 0) {
    const LineSegment piece = segments.Pop();
    auto* p = new Polyline;
    if (!p) continue;  // without memory the piece is dropped
    p->Push(piece.a);
    p->Push(piece.b);
    if (p->count != 2) {
      delete p;
      continue;
    }
    list.Add(p);
  }

  for (std::int32_t r = 0; r + 1 < list.count;) {
    Polyline& s = *list.data[r];
    if (s.count == 0) {  // a polyline without points has no ends to meet
      ++r;
      continue;
    }
    std::int32_t best = -1;
    int bestPairing = 0;
    double bestDot = std::numeric_limits<double>::infinity();
    for (std::int32_t ci = r + 1; ci < list.count; ++ci) {
      const Polyline& c = *list.data[ci];
      if (c.count == 0) continue;
      for (int k = 0; k < 4; ++k) {
        const Pairing& pairing = kPairings[k];
        const DVector& cEnd = pairing.cFirst ? c.data[0] : c.data[c.count - 1];
        const DVector& sEnd = pairing.sFirst ? s.data[0] : s.data[s.count - 1];
        if (!Matches(cEnd, sEnd, tol)) continue;
        // The smaller the dot of the two leaving directions, the straighter the joint; ties
        // keep the earlier candidate and pairing.
        const double dot = Dot(Leaving(c, pairing.cFirst), Leaving(s, pairing.sFirst));
        if (dot < bestDot) {
          bestDot = dot;
          best = ci;
          bestPairing = k;
        }
      }
    }
    if (best >= 0 && Splice(s, *list.data[best], bestPairing)) {
      list.RemoveAndDestroy(best);
      continue;  // s has new ends: look again
    }
    ++r;
  }
}
