#pragma once
#include <cstdint>

// The program-wide out-of-memory flag: raised by a failed growth or one of the renderer's named
// allocations, watched by every long loop, cleared only when an export starts.
void SetOutOfMemory();
void ClearOutOfMemory();
std::int32_t IsOutOfMemory();
