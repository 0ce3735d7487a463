#pragma once
// The kit's assertion: prints "***** FLASHASSERT *** " with the source name and line on the host
// console and returns, so the caller carries on with its fallback.
void FlashAssert(const char* source, int line);
