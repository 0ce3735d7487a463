#pragma once
// The console text by which the worker says that a cancel came before the first movie frame was
// made whole, so that no movie is written and the old file stays. The host application tells
// such a cancel from a failed write by it, so the worker that prints it and the host read it from
// here. The header holds only data, so that the host needs none of the plug-in's code.
inline constexpr char kCancelledBeforeAnyFrame[] = "Ravelin: cancelled before movie frame 0 was made whole";
