// Chaining against the plain procedure that compares every polyline with every later one, on
// random sets of pieces: shared end points, ends just within and just beyond the tolerance,
// junctions where the straightest continuation must win, polylines already in the list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "movie/PolylineTools.h"
#include "tests/support/HostFixture.h"

namespace {

// Returns the unit direction that leaves the given end and runs into the polyline. At the first
// end it points from data[0] to data[1], and at the last end from data[n-1] to data[n-2]. It needs
// at least two points.
DVector Leaving(const Polyline& p, bool atFirst) {
  const std::int32_t n = p.count;
  return atFirst ? Normalize(Minus(p.data[1], p.data[0])) : Normalize(Minus(p.data[n - 2], p.data[n - 1]));
}

// Reference chaining. Segments enter the list from the back, so the last one given comes first.
// Each polyline r is then compared with every later one at all four end pairings. The pairing
// whose two leaving directions have the smallest dot product, the most opposite and so the
// straightest, is joined into r and removed, and r is tried again. Only when nothing meets r does
// r advance. The strict < lets the first pairing found win a tie.
void PlainChain(std::vector<std::vector<DVector>>& list, std::vector<LineSegment> segments, double tol) {
  while (!segments.empty()) {
    list.push_back({segments.back().a, segments.back().b});
    segments.pop_back();
  }
  // Each entry is {candidate end, current end}, with true meaning the front. Entry 0 is front to
  // front, 1 is candidate back to current front, 2 is candidate front to current back, and 3 is
  // back to back.
  const bool pairs[4][2] = {{true, true}, {false, true}, {true, false}, {false, false}};
  auto leaving = [](const std::vector<DVector>& v, bool atFirst) {
    Polyline p;
    for (const DVector& d : v) p.Push(d);
    return Leaving(p, atFirst);
  };
  for (std::size_t r = 0; r + 1 < list.size();) {
    std::vector<DVector>& s = list[r];
    int best = -1, bestK = 0;
    double bestDot = std::numeric_limits<double>::infinity();
    for (std::size_t ci = r + 1; ci < list.size(); ++ci)
      for (int k = 0; k < 4; ++k) {
        const std::vector<DVector>& c = list[ci];
        const DVector& cEnd = pairs[k][0] ? c.front() : c.back();
        const DVector& sEnd = pairs[k][1] ? s.front() : s.back();
        if (!ApproxEqual(cEnd, sEnd, tol)) continue;
        const double dot = Dot(leaving(c, pairs[k][0]), leaving(s, pairs[k][1]));
        if (dot < bestDot) {
          bestDot = dot;
          best = static_cast<int>(ci);
          bestK = k;
        }
      }
    if (best < 0) {
      ++r;
      continue;
    }
    std::vector<DVector> c = list[best];
    std::vector<DVector> joined;
    // The shared point kept is always the current polyline's. For example, c = [P, Q] and s = [P,
    // R] give [Q, P, R], so an end within the tolerance takes s's coordinates.
    if (bestK == 0) joined.assign(c.rbegin(), c.rend() - 1);
    if (bestK == 1) joined.assign(c.begin(), c.end() - 1);
    joined.insert(joined.end(), s.begin(), s.end());
    if (bestK == 2) joined.insert(joined.end(), c.begin() + 1, c.end());
    if (bestK == 3) joined.insert(joined.end(), c.rbegin() + 1, c.rend());
    s = joined;
    list.erase(list.begin() + best);
  }
}

class ChainReferenceTest : public HostFixture {};

TEST_F(ChainReferenceTest, ChainingMatchesThePairwiseProcedure) {
  std::mt19937 random(77);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const double tol = 1e-4;
  // The first two values give exact meetings. The others sit just inside or just outside the 1e-4
  // tolerance. Two jittered ends can also add their offsets together.
  const double jitters[] = {0.0, 0.0, 0.5e-4, 0.99e-4, -0.99e-4, 1.01e-4, 3e-4};
  for (int round = 0; round < 400; ++round) {
    const int spread = uniform(1, 6);
    auto point = [&] {
      // Points fall on a half-unit grid within ±spread/2, so a small spread makes many ends
      // coincide. In one case of six, z is jittered as well.
      return DVector(uniform(-spread, spread) * 0.5 + jitters[uniform(0, 6)],
                     uniform(-spread, spread) * 0.5 + jitters[uniform(0, 6)],
                     uniform(0, 5) == 0 ? jitters[uniform(0, 6)] : 0.0);
    };
    std::vector<LineSegment> segments;
    for (int n = uniform(0, 40); n > 0; --n) {
      LineSegment s{point(), point()};
      // A segment whose ends share x and y is stretched by one unit.
      if (s.a.x == s.b.x && s.a.y == s.b.y) s.b.x += 1.0;
      segments.push_back(s);
    }
    std::vector<std::vector<DVector>> expected;
    PolylineList list;
    for (int n = uniform(0, 2); n > 0; --n) {  // polylines already in the list
      std::vector<DVector> v{point(), point(), point()};
      // These shifts move the middle and last points off the half-unit grid.
      v[1].x += 0.25;
      v[2].y += 0.75;
      expected.push_back(v);
      auto* p = new Polyline;
      for (const DVector& d : v) p->Push(d);
      list.Add(p);
    }
    PlainChain(expected, segments, tol);
    Stack<LineSegment> stack;
    for (const LineSegment& s : segments) stack.Push(s);
    ChainSegments(stack, list, tol);
    // Exact comparisons, because the join order and which copy of a shared point survives must
    // both match.
    ASSERT_EQ(static_cast<std::size_t>(list.count), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Polyline& p = *list.data[i];
      ASSERT_EQ(static_cast<std::size_t>(p.count), expected[i].size()) << "round " << round;
      for (std::int32_t k = 0; k < p.count; ++k) {
        EXPECT_EQ(p.data[k].x, expected[i][k].x);
        EXPECT_EQ(p.data[k].y, expected[i][k].y);
        EXPECT_EQ(p.data[k].z, expected[i][k].z);
      }
    }
    // Stops at the first failing round.
    if (HasFailure()) return;
  }
}

}  // namespace
