// The benchmarks run with the heap tuned as the `ravelin` command tunes it, so that their
// figures show what an export costs there.
#include <benchmark/benchmark.h>

#include "platform/hostapp/HeapTuning.h"

int main(int argc, char** argv) {
  hostapp::RestartWithTunedHeap(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
