// The tracer and the chainer find their candidates through indexes; these tests hold them to
// plain versions that test every remaining piece or chain in order and renumber the bucket index
// after each removal, on random pieces crowded with shared ends, near misses and ties.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bsp/OutlineTracer.h"
#include "export/Progress.h"
#include "lines/BucketIndex.h"
#include "tests/bsp/TracedPolylines.h"
#include "tests/support/HostFixture.h"

namespace {

double Distance2(const DVector& p, const DVector& q) {
  const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return dx * dx + dy * dy + dz * dz;
}

void RemoveSwap(std::vector<LineSegment>& v, size_t i) {
  v[i] = v.back();
  v.pop_back();
}

// Every remaining piece in stack order; open chains in list order.
std::vector<Points> PlainTrace(std::vector<LineSegment> pieces, double tol) {
  const double tol2 = tol * tol;
  std::vector<Points> out, open;
  while (!pieces.empty()) {
    Points chain{pieces[0].a, pieces[0].b};
    RemoveSwap(pieces, 0);
    bool closed = false;
    while (!pieces.empty()) {
      const DVector end = chain.back(), before = chain[chain.size() - 2];
      std::vector<size_t> found;
      std::vector<double> d2s, angles;
      for (size_t i = 0; i < pieces.size(); ++i) {
        const double d2 = Distance2(pieces[i].a, end);
        if (!(d2 < tol2)) continue;
        found.push_back(i);
        d2s.push_back(d2);
        angles.push_back(OutlinePseudoAngle(Minus(before, end), Minus(pieces[i].b, pieces[i].a)));
      }
      if (found.empty()) break;
      int best = -1;
      if (found.size() == 1) {
        best = 0;
      } else {
        for (size_t k = 0; k < found.size(); ++k)
          if (d2s[k] == 0.0 && (best < 0 || angles[k] < angles[best])) best = static_cast<int>(k);
        if (best < 0)
          for (size_t k = 0; k < found.size(); ++k)
            if (best < 0 || d2s[k] < d2s[best]) best = static_cast<int>(k);
      }
      chain.push_back(pieces[found[best]].b);
      RemoveSwap(pieces, found[best]);
      if (ApproxEqual(chain.front(), chain.back(), 1e-5)) {
        closed = true;
        break;
      }
    }
    (closed ? out : open).push_back(chain);
  }
  while (!open.empty()) {
    Points& c = open[0];
    int bestO = -1, bestPairing = 0;
    double bestD2 = 0;
    for (size_t o = 1; o < open.size(); ++o) {
      const DVector mine[4] = {c.back(), c.back(), c.front(), c.front()};
      const DVector theirs[4] = {open[o].front(), open[o].back(), open[o].front(), open[o].back()};
      for (int k = 0; k < 4; ++k) {
        const double d2 = Distance2(mine[k], theirs[k]);
        if (d2 < tol2 && (bestO < 0 || d2 < bestD2)) {
          bestO = static_cast<int>(o);
          bestPairing = k;
          bestD2 = d2;
        }
      }
    }
    if (bestO < 0) {
      c.push_back(c.front());
      out.push_back(c);
      open.erase(open.begin());
      continue;
    }
    const Points o = open[bestO];
    const size_t m = o.size();
    if (bestPairing == 0) c.insert(c.end(), o.begin() + 1, o.end());
    if (bestPairing == 1) c.insert(c.end(), o.rbegin() + 1, o.rend());
    if (bestPairing == 2) c.insert(c.begin(), o.rbegin(), o.rend() - 1);
    if (bestPairing == 3) c.insert(c.begin(), o.begin(), o.begin() + (m - 1));
    open.erase(open.begin() + bestO);
    if (ApproxEqual(open[0].front(), open[0].back(), 1e-5)) {
      out.push_back(open[0]);
      open.erase(open.begin());
    }
  }
  return out;
}

bool SamePoint(const DVector& p, const DVector& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// Ordered removal, the bucket index renumbered after each.
std::vector<Points> PlainChain(std::vector<LineSegment> pieces, double tol) {
  std::vector<Points> out;
  if (pieces.empty()) return out;
  BucketIndex index;
  const std::int32_t n = static_cast<std::int32_t>(pieces.size());
  index.Init(2 * n, Length(pieces[0].a));
  for (const LineSegment& s : pieces) {
    index.Extend(Length(s.a));
    index.Extend(Length(s.b));
  }
  for (std::int32_t k = 0; k < n; ++k) {
    index.Insert(Length(pieces[k].a), k);
    index.Insert(Length(pieces[k].b), k);
  }
  auto remove = [&](std::int32_t k) {
    pieces.erase(pieces.begin() + k);
    index.RemoveId(k);
  };
  while (!pieces.empty()) {
    Points p{pieces[0].a, pieces[0].b};
    remove(0);
    while (!pieces.empty()) {
      int best = -1, how = 0;
      bool bestMissed = false;
      double bestDot = 0;
      auto offer = [&](std::int32_t k, int h, bool missed, double dot) {
        if (best >= 0 && (missed > bestMissed || (missed == bestMissed && !(dot < bestDot)))) return;
        best = k;
        how = h;
        bestMissed = missed;
        bestDot = dot;
      };
      for (int atLast = 0; atLast < 2; ++atLast) {
        const DVector end = atLast ? p.back() : p.front();
        const DVector inward = Normalize(Minus(atLast ? p[p.size() - 2] : p[1], end));
        Stack<std::int32_t> ids;
        index.Query(Length(end), ids);
        for (std::int32_t q = 0; q < ids.count; ++q) {
          const std::int32_t k = ids.data[q];
          const LineSegment& s = pieces[k];
          if (ApproxEqual(s.a, end, tol)) offer(k, 2 * atLast + 1, !SamePoint(s.a, end), Dot(inward, Normalize(Minus(s.b, s.a))));
          if (ApproxEqual(s.b, end, tol)) offer(k, 2 * atLast + 2, !SamePoint(s.b, end), Dot(inward, Normalize(Minus(s.a, s.b))));
        }
      }
      if (best < 0) break;
      const LineSegment s = pieces[best];
      if (how == 1) p.insert(p.begin(), s.b);
      if (how == 2) p.insert(p.begin(), s.a);
      if (how == 3) p.push_back(s.b);
      if (how == 4) p.push_back(s.a);
      remove(best);
    }
    out.push_back(p);
  }
  return out;
}

// Pieces between points of a small lattice, so that many share ends and tie on angles, some
// ends moved a little (within or beyond the tolerance), some pieces of zero length, some depths
// apart.
std::vector<LineSegment> RandomPieces(std::mt19937& random, int n, double nudge) {
  std::uniform_int_distribution<int> coord(0, 4), percent(0, 99);
  std::uniform_real_distribution<double> jitter(-nudge, nudge);
  auto point = [&]() {
    DVector p(coord(random), coord(random), percent(random) < 10 ? 1.0 : 0.0);
    if (percent(random) < 20) p = DVector(p.x + jitter(random), p.y + jitter(random), p.z);
    return p;
  };
  std::vector<LineSegment> pieces;
  for (int k = 0; k < n; ++k) {
    const DVector a = point();
    pieces.push_back({a, percent(random) < 3 ? a : point()});
  }
  return pieces;
}

// Pieces most of which end at one hub, as the spokes of a fan do, either way round, towards the
// points of a lattice (so that many are equally straight), some hub ends moved a little, some
// pieces of zero length at the hub, and a few pieces between other points. With `huge`, one
// piece lies so far out that the chainer reads its buckets whole.
std::vector<LineSegment> StarPieces(std::mt19937& random, int n, double nudge, bool huge) {
  std::uniform_int_distribution<int> coord(0, 8), percent(0, 99);
  std::uniform_real_distribution<double> jitter(-nudge, nudge);
  const DVector hub(4, 4, 0);
  auto lattice = [&]() { return DVector(coord(random), coord(random), percent(random) < 10 ? 1.0 : 0.0); };
  std::vector<LineSegment> pieces;
  for (int k = 0; k < n; ++k) {
    DVector a = hub;
    if (percent(random) < 10) a = DVector(a.x + jitter(random), a.y + jitter(random), a.z);
    const int kind = percent(random);
    if (kind < 10) {
      pieces.push_back({lattice(), lattice()});
    } else {
      const DVector b = kind < 13 ? a : lattice();
      pieces.push_back(kind < 40 ? LineSegment{b, a} : LineSegment{a, b});
    }
  }
  if (huge) pieces[pieces.size() / 2].b = DVector(1e200, 4, 0);
  return pieces;
}

// Pieces whose ends crowd round three centres, most moved from theirs by steps of a tenth of
// the tolerance up to four on each axis, so that all ends round one centre lie within the
// tolerance of each other while many are equal and many continuations equally straight; some
// pieces come again, either way round. The lists of near points would grow with the square of
// the number of distinct points, so the chainer lists only some of them and finds the others
// through its spatial hash.
std::vector<LineSegment> CrowdedPieces(std::mt19937& random, int n, double tol) {
  std::uniform_int_distribution<int> centre(0, 2), percent(0, 99), step(-4, 4);
  auto point = [&]() {
    const int c = centre(random);
    DVector p(3.0 * c, c == 1 ? 2.0 : 0.0, 0.0);
    if (percent(random) < 80) p = DVector(p.x + step(random) * tol / 10, p.y + step(random) * tol / 10, p.z);
    return p;
  };
  std::vector<LineSegment> pieces;
  for (int k = 0; k < n; ++k) {
    if (k > 0 && percent(random) < 10) {
      const LineSegment again = pieces[std::uniform_int_distribution<int>(0, k - 1)(random)];
      pieces.push_back(percent(random) < 50 ? again : LineSegment{again.b, again.a});
      continue;
    }
    const DVector a = point();
    pieces.push_back({a, percent(random) < 3 ? a : point()});
  }
  return pieces;
}

// Pieces between points placed about the cell boundaries of the chainer's spatial hash (cells
// twice the tolerance wide, from the origin): on each axis a point lies 0.02, 0.5 or 1.05
// tolerances to either side of -2, 0 or 2 tolerances, so that across a boundary ends lie well
// within the tolerance of each other or just beyond it, up to three tolerances apart, in the
// next cell. So many points crowd within the tolerance on x that every end is found through the
// hash. Some ends come again, so that some continuations meet exactly. One piece lies far out,
// which makes the buckets of the index wider than the crowd: the index then lets every end of
// the crowd through and only the tolerance tells them apart.
std::vector<LineSegment> NearMissPieces(std::mt19937& random, int n, double tol) {
  std::uniform_int_distribution<int> boundary(-1, 1), offset(0, 5), percent(0, 99);
  const double offsets[] = {-1.05, -0.5, -0.02, 0.02, 0.5, 1.05};
  auto coordinate = [&]() { return (2.0 * boundary(random) + offsets[offset(random)]) * tol; };
  std::vector<DVector> used;
  auto point = [&]() {
    if (!used.empty() && percent(random) < 15)
      return used[std::uniform_int_distribution<std::size_t>(0, used.size() - 1)(random)];
    used.emplace_back(coordinate(), coordinate(), coordinate());
    return used.back();
  };
  std::vector<LineSegment> pieces;
  for (int k = 0; k < n; ++k) {
    const DVector a = point();
    pieces.push_back({a, point()});
  }
  pieces.push_back({DVector(0, 0, 5000 * tol), DVector(tol, 0, 5000 * tol)});
  return pieces;
}

// Whether the tracer and the chainer give the polylines of their plain procedures.
bool TracesAsPlain(const std::vector<LineSegment>& pieces, double tol) {
  Stack<LineSegment> stack = Pieces(pieces);
  PolylineList out;
  TraceFillContours(stack, out, tol, nullptr);
  return Same(Polylines(out), PlainTrace(pieces, tol));
}

bool ChainsAsPlain(const std::vector<LineSegment>& pieces, double tol) {
  Stack<LineSegment> stack = Pieces(pieces);
  PolylineList out;
  ChainLinePolylines(stack, out, tol, nullptr);
  return Same(Polylines(out), PlainChain(pieces, tol));
}

class OutlineTracerSameness : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ProgressReset();
  }
};

TEST_F(OutlineTracerSameness, TracingMatchesTheTestOfEveryPiece) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + round % 60;
    const double tol = round % 3 == 0 ? 0.5 : 0.05;
    const auto pieces = RandomPieces(random, n, 0.6);
    ASSERT_TRUE(TracesAsPlain(pieces, tol)) << "round " << round;
  }
}

TEST_F(OutlineTracerSameness, TracingAtAPointManyPiecesStartAtMatchesTheTestOfEveryPiece) {
  std::mt19937 random(14);
  for (int round = 0; round < 120; ++round) {
    const int n = 20 + (round * 37) % 400;
    const double tol = round % 3 == 0 ? 0.5 : round % 3 == 1 ? 0.05 : 0.0001;
    const auto pieces = StarPieces(random, n, 0.1, round % 10 == 9);
    ASSERT_TRUE(TracesAsPlain(pieces, tol)) << "round " << round;
  }
}

TEST_F(OutlineTracerSameness, ChainingMatchesTheRenumberedIndex) {
  std::mt19937 random(12);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + round % 80;
    const double tol = round % 2 ? 0.05 : 0.0001;
    const auto pieces = RandomPieces(random, n, 0.1);
    ASSERT_TRUE(ChainsAsPlain(pieces, tol)) << "round " << round;
  }
}

TEST_F(OutlineTracerSameness, ChainingAtAPointManyPiecesShareMatchesTheRenumberedIndex) {
  std::mt19937 random(13);
  for (int round = 0; round < 120; ++round) {
    const int n = 20 + (round * 37) % 400;
    const double tol = round % 2 ? 0.05 : 0.0001;
    const auto pieces = StarPieces(random, n, 0.1, round % 10 == 9);
    ASSERT_TRUE(ChainsAsPlain(pieces, tol)) << "round " << round;
  }
}

TEST_F(OutlineTracerSameness, ChainingWhereManyDistinctEndsLieWithinTheToleranceMatchesTheRenumberedIndex) {
  std::mt19937 random(15);
  for (int round = 0; round < 60; ++round) {
    const int n = 20 + (round * 53) % 300;
    const double tol = round % 2 ? 0.05 : 0.0001;
    const auto pieces = CrowdedPieces(random, n, tol);
    ASSERT_TRUE(ChainsAsPlain(pieces, tol)) << "round " << round;
  }
}

TEST_F(OutlineTracerSameness, ChainingWhereEndsJustMissTheToleranceAcrossCellBoundariesMatchesTheRenumberedIndex) {
  std::mt19937 random(16);
  for (int round = 0; round < 40; ++round) {
    const int n = 150 + (round * 41) % 250;
    const double tol = round % 2 ? 0.05 : 0.0001;
    const auto pieces = NearMissPieces(random, n, tol);
    ASSERT_TRUE(ChainsAsPlain(pieces, tol)) << "round " << round;
  }
}

}  // namespace
