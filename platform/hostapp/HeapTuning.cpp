#include "platform/hostapp/HeapTuning.h"

#include <cstdlib>

#include <unistd.h>

namespace hostapp {
namespace {

constexpr const char* kVariable = "GLIBC_TUNABLES";

// One arena (the worker thread allocates from the main heap, grown in 64 MiB steps), blocks up to
// 256 MiB from the heap rather than their own mappings, nothing handed back between frames, and
// huge pages for the heap.
constexpr const char* kSettings =
    "glibc.malloc.arena_max=1:"
    "glibc.malloc.top_pad=67108864:"
    "glibc.malloc.mmap_threshold=268435456:"
    "glibc.malloc.trim_threshold=268435456:"
    "glibc.malloc.hugetlb=1";

}  // namespace

void RestartWithTunedHeap(char** argv) {
  if (std::getenv(kVariable) != nullptr) return;
  if (setenv(kVariable, kSettings, 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Still here: the restart failed. Run on with the heap as it is, and leave the environment
  // as the user gave it.
  unsetenv(kVariable);
}

}  // namespace hostapp
