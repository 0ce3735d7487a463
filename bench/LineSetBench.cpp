#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "foundation/stack"
#include "host/HostServices.h"
#include "lines/EdgeSet.h"
#include "lines/LineJoiner.h"
#include "lines/SegmentSet.h"
#include "platform/hostapp/ServiceTable.h"

// The line sets and the joiner over 1 000 to 100 000 pieces, in two kinds of scene:
// - collinear: pieces of length 1 laid every 0.5 along lines (so each overlaps its neighbours),
//   about 50 pieces per line, a third of the lines parallel to x so they all share one bucket,
//   some pieces reversed;
// - scattered: pieces of length 1 in random directions through a volume that grows with n.
// The "/full" variants read every bucket through, as a plain bucket index would, to show what
// the narrowing saves; they run only up to 10 000 pieces.
namespace {

void UseHost() { (void)HostInitServiceTable(&hostapp::ServiceTable()); }  // refuses only a null table

enum Scene { kCollinear = 0, kScattered = 1 };

std::vector<LineSegment> MakeScene(Scene scene, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<LineSegment> pieces;
  pieces.reserve(n);
  if (scene == kCollinear) {
    const int lines = std::max(1, n / 50);
    const double spread = 10.0 * std::cbrt(static_cast<double>(lines));
    for (int l = 0; l < lines && static_cast<int>(pieces.size()) < n; ++l) {
      const DVector o(spread * unit(random), spread * unit(random), spread * unit(random));
      const DVector d = l % 3 == 0 ? DVector(1, 0, 0)
                                   : Normalize(DVector(unit(random), unit(random), unit(random)));
      for (int k = 0; k < 50 && static_cast<int>(pieces.size()) < n; ++k) {
        const double t0 = 0.5 * k, t1 = t0 + 1.0;
        DVector a(o.x + t0 * d.x, o.y + t0 * d.y, o.z + t0 * d.z);
        DVector b(o.x + t1 * d.x, o.y + t1 * d.y, o.z + t1 * d.z);
        if (random() % 4 == 0) std::swap(a, b);
        pieces.push_back({a, b});
      }
    }
  } else {
    const double spread = 2.0 * std::cbrt(static_cast<double>(n));
    for (int k = 0; k < n; ++k) {
      const DVector a(spread * unit(random), spread * unit(random), spread * unit(random));
      const DVector d = Normalize(DVector(unit(random), unit(random), unit(random)));
      pieces.push_back({a, DVector(a.x + d.x, a.y + d.y, a.z + d.z)});
    }
  }
  std::shuffle(pieces.begin(), pieces.end(), random);
  return pieces;
}

std::int32_t ReadThrough(bool full) {
  return full ? std::numeric_limits<std::int32_t>::max() : TrackedBuckets::kReadThrough;
}

void BM_EdgeSetResolve(benchmark::State& state, bool full) {
  UseHost();
  const auto scene = MakeScene(static_cast<Scene>(state.range(0)), static_cast<int>(state.range(1)), 1);
  std::int64_t left = 0;
  for (auto _ : state) {
    EdgeSet set;
    set.mode = EdgeSet::kCancel;
    set.tolerance = 1e-5;
    set.index.SetReadThrough(ReadThrough(full));
    for (const LineSegment& s : scene) {
      BSPEdge e;
      e.from = Point4::Make(s.a.x, s.a.y, s.a.z, 1);
      e.to = Point4::Make(s.b.x, s.b.y, s.b.z, 1);
      e.flags = EdgeCut;
      set.Add(EdgeLine::FromBSPEdge(e));
    }
    set.ResolveOverlaps();
    left = set.items.count;
    benchmark::DoNotOptimize(set.items.data);
  }
  state.counters["left"] = static_cast<double>(left);
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_SegmentSetResolve(benchmark::State& state, bool full) {
  UseHost();
  const auto scene = MakeScene(static_cast<Scene>(state.range(0)), static_cast<int>(state.range(1)), 2);
  std::int64_t left = 0;
  for (auto _ : state) {
    SegmentSet set;
    set.mode = SegmentSet::kCancel;
    set.tolerance = 1e-5;
    set.index.SetReadThrough(ReadThrough(full));
    for (const LineSegment& s : scene) set.Add(Segment::FromLineSegment(s));
    set.ResolveOverlaps();
    left = set.items.count;
    benchmark::DoNotOptimize(set.items.data);
  }
  state.counters["left"] = static_cast<double>(left);
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

// A set of n pieces subtracted from a list of n pieces: half of them are the set's own pieces
// moved a quarter of their length along themselves (so each is cut), half another scene.
void BM_SegmentSetSubtract(benchmark::State& state, bool full) {
  UseHost();
  const auto scene = static_cast<Scene>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const auto setPieces = MakeScene(scene, n, 3);
  const auto other = MakeScene(scene, n, 4);
  std::vector<LineSegment> q0;
  for (int k = 0; k < n; ++k) {
    if (k % 2) {
      q0.push_back(other[k]);
      continue;
    }
    const LineSegment& s = setPieces[k];
    const DVector d((s.b.x - s.a.x) / 4, (s.b.y - s.a.y) / 4, (s.b.z - s.a.z) / 4);
    q0.push_back({DVector(s.a.x + d.x, s.a.y + d.y, s.a.z + d.z),
                  DVector(s.b.x + d.x, s.b.y + d.y, s.b.z + d.z)});
  }
  SegmentSet set;
  set.tolerance = 0.2;
  set.index.SetReadThrough(ReadThrough(full));
  for (const LineSegment& s : setPieces) set.Add(Segment::FromLineSegment(s));
  std::int64_t left = 0;
  for (auto _ : state) {
    Stack<LineSegment> q;
    for (const LineSegment& s : q0) q.Push(s);
    set.SubtractFrom(q);
    left = q.count;
    benchmark::DoNotOptimize(q.data);
  }
  state.counters["left"] = static_cast<double>(left);
  state.SetItemsProcessed(state.iterations() * n);
}

// Lines cut into fragments of length 0.5 that continue one another, in shuffled order; every
// tenth cut is a fixed corner.
void BM_JoinLineFragments(benchmark::State& state) {
  UseHost();
  const int n = static_cast<int>(state.range(1));
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<BSPEdge> fragments;
  Stack<Point4> corners;
  const double spread = 4.0 * std::cbrt(static_cast<double>(n));
  while (static_cast<int>(fragments.size()) < n) {
    const DVector o(spread * unit(random), spread * unit(random), spread * unit(random));
    const DVector d = state.range(0) == kCollinear
                          ? DVector(1, 0, 0)
                          : Normalize(DVector(unit(random), unit(random), unit(random)));
    for (int k = 0; k < 20 && static_cast<int>(fragments.size()) < n; ++k) {
      BSPEdge e;
      e.from = Point4::Make(o.x + 0.5 * k * d.x, o.y + 0.5 * k * d.y, o.z + 0.5 * k * d.z, 1);
      e.to = Point4::Make(e.from.x + 0.5 * d.x, e.from.y + 0.5 * d.y, e.from.z + 0.5 * d.z, 1);
      if (k % 10 == 0) corners.Push(e.from);
      fragments.push_back(e);
    }
  }
  std::shuffle(fragments.begin(), fragments.end(), random);
  std::int64_t left = 0;
  for (auto _ : state) {
    Stack<BSPEdge> pieces;
    for (const BSPEdge& e : fragments) pieces.Push(e);
    JoinLineFragments(pieces, corners);
    left = pieces.count;
    benchmark::DoNotOptimize(pieces.data);
  }
  state.counters["left"] = static_cast<double>(left);
  state.SetItemsProcessed(state.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b, int largest) {
  for (int scene : {kCollinear, kScattered})
    for (int n : {1000, 10000, 100000})
      if (n <= largest) b->Args({scene, n});
  b->ArgNames({"scene", "n"})->Unit(benchmark::kMillisecond);  // scene 0 collinear, 1 scattered
}

BENCHMARK_CAPTURE(BM_EdgeSetResolve, narrowed, false)->Apply([](auto* b) { Sizes(b, 100000); });
BENCHMARK_CAPTURE(BM_EdgeSetResolve, full, true)->Apply([](auto* b) { Sizes(b, 10000); });
BENCHMARK_CAPTURE(BM_SegmentSetResolve, narrowed, false)->Apply([](auto* b) { Sizes(b, 100000); });
BENCHMARK_CAPTURE(BM_SegmentSetResolve, full, true)->Apply([](auto* b) { Sizes(b, 10000); });
BENCHMARK_CAPTURE(BM_SegmentSetSubtract, narrowed, false)->Apply([](auto* b) { Sizes(b, 100000); });
BENCHMARK_CAPTURE(BM_SegmentSetSubtract, full, true)->Apply([](auto* b) { Sizes(b, 10000); });
BENCHMARK(BM_JoinLineFragments)->Apply([](auto* b) { Sizes(b, 100000); });

}  // namespace
