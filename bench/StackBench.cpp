/*
 * Measures the foundation Stack: growth by repeated Push for ints and four-component points at
 * several sizes, and indexed reads through At over a prefilled stack of vectors.
 */
#include <benchmark/benchmark.h>

#include "foundation/stack"
#include "foundation/Vectors.h"
#include "host/HostServices.h"
#include "platform/hostapp/ServiceTable.h"

namespace {

void UseHost() { (void)HostInitServiceTable(&hostapp::ServiceTable()); }  // refuses only a null table

void BM_StackPushInts(benchmark::State& state) {
  UseHost();
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // A fresh stack each iteration, so the timing includes growth from empty.
    Stack<int> s;
    for (int i = 0; i < n; ++i) s.Push(i);
    benchmark::DoNotOptimize(s.data);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StackPushInts)->Arg(16)->Arg(1000)->Arg(100000);

void BM_StackPushPoints(benchmark::State& state) {
  UseHost();
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Stack<Point4> s;
    for (int i = 0; i < n; ++i) s.Push(Point4::Make(i, i, i, 1));
    benchmark::DoNotOptimize(s.data);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StackPushPoints)->Arg(1000)->Arg(100000);

void BM_StackAt(benchmark::State& state) {
  UseHost();
  Stack<DVector> s;
  const int n = 4096;
  for (int i = 0; i < n; ++i) s.Push(DVector(i, 0, 0));
  double sum = 0;
  for (auto _ : state) {
    // sum keeps accumulating across iterations, and DoNotOptimize on it keeps the reads from being
    // dropped.
    for (int i = 0; i < n; ++i) sum += s.At(i).x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StackAt);

}  // namespace
