/*
 * Prints an assertion line naming the source and line to the host console; a null source prints as
 * empty.
 */
#include "platform/swfkit/FlashAssert.h"

#include <cstdio>

#include "host/HostGeneral.h"

void FlashAssert(const char* source, int line) {
  char text[160];
  std::snprintf(text, sizeof text, "***** FLASHASSERT *** %s %d", source ? source : "", line);
  HostConsolePrint(text);
}
