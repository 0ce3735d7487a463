#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// String family (table word 5). Texts are 8-bit characters. Every operation given a null handle
// does nothing and answers 0; the shared empty handle reads as empty and refuses every write.
struct HostStringServices {
  HostStringData* empty;                                            // the shared empty handle
  HostStringData* (*Alloc)();                                       // null on failure
  void (*Free)(HostStringData* string);                             // the empty handle stays
  int (*SetText)(HostStringData* string, const char* text);        // null text sets empty
  int (*Copy)(HostStringData* to, const HostStringData* from);
  int (*Append)(HostStringData* to, const char* tail);               // tail may be to's text
  int (*SetNumber)(HostStringData* string, std::int64_t value);    // decimal text
  int (*Equals)(const HostStringData* a, const HostStringData* b);  // exact comparison
  std::int32_t (*Length)(const HostStringData* string);             // characters
  const char* (*Text)(const HostStringData* string);                // "" for null; valid until
                                                                    // the string changes
  // Copies the text converted to 8-bit characters into buffer (size bytes, the terminating zero
  // included; a longer text is cut). Answers the characters copied; conversion 1 is the only
  // conversion this host knows, any other answers 0.
  std::int32_t (*GetCString)(const HostStringData* string, char* buffer, std::int32_t size,
                             int conversion);
};

// The host's 8-bit character conversion.
constexpr int kHostStringConversion8Bit = 1;
