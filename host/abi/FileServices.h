#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// File family (table word 10). A file opened for writing is written to a temporary file beside
// the target, which a successful Close renames over the target; a failed write, a failed Close
// or a Free without Close removes the temporary and leaves the target as it was. Every operation
// given a null handle does nothing and answers 0.
struct HostFileServices {
  HostFileData* (*Alloc)();                                  // null on failure
  void (*Free)(HostFileData* file);                          // an open file is abandoned
  // type and creator are four-character codes; option and byteOrder are accepted and have no
  // effect on this host. Answers 1 when the file is open.
  int (*Open)(HostFileData* file, const HostFilenameData* name, int mode, int option,
              int byteOrder, const char* type, const char* creator);
  int (*WriteBytes)(HostFileData* file, const void* data, std::int64_t size);
  int (*Close)(HostFileData* file);                          // 1 when the target was replaced
};

// Open modes.
constexpr int kHostFileWrite = 2;
