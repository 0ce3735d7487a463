#pragma once
#include <cstdint>

// The program-wide out-of-memory flag: raised by a failed growth or one of the renderer's named
// allocations, watched by every long loop, cleared only when an export starts.
void SetOutOfMemory();
void ClearOutOfMemory();
std::int32_t IsOutOfMemory();
// How often memory ran out since the program started. A step that must come out whole after the
// export has ended (the HTML page), when the flag may stand already, compares it before and after.
std::uint32_t OutOfMemoryEvents();
