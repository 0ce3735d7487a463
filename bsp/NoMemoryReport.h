#pragma once
#include "foundation/stack"

// "NO MEMORY: <source> <number>" on the host console; the caller carries on.
inline void ReportNoMemory(const char* source, int number) { StackReport(source, number); }
