#pragma once
// The two console texts by which the plug-in says that memory ran out while it made a movie's
// frames, each followed by what ran out: the report of a step that carries on without what it
// could not allocate ("NO MEMORY: BSPPolyObj 39"), and the worker's line when it ends the movie
// with the frame in which memory ran out. The host application tells a movie that was cut short
// by these texts, so the code that prints them and the host read them from here. The header
// holds only data, so that the host needs none of the plug-in's code.
inline constexpr char kNoMemoryReport[] = "NO MEMORY: ";
inline constexpr char kOutOfMemoryInFrame[] = "Ravelin: out of memory in movie frame ";
