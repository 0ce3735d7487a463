#pragma once
#include <cstdint>

#include "host/HostFilename.h"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

struct HostFileServices;

// A host file for writing. What is written goes to a temporary file beside the target, and only
// a successful Close puts it in the target's place; a failed write, a failed Close or a Free
// without Close leaves the previous file as it was.
class HostFile : public HostAllocated {
 public:
  [[nodiscard]] static HostFile* Alloc();                  // null when the host has none
  static void Free(HostFile*& file);         // abandons an open file; nulls the pointer

  // mode 2 writes; option and byteOrder have no effect here; type and creator are four-character
  // codes. Answers true when the file is open.
  [[nodiscard]] bool Open(const HostFilename& name, int mode, int option, int byteOrder, const char* type,
                          const char* creator);
  [[nodiscard]] bool WriteBytes(const void* data, std::int64_t size);
  [[nodiscard]] bool Close();                              // true when the target now holds what was written

  HostFileData* Handle() const { return handle_; }

 private:
  HostFile(const HostFileServices* family, HostFileData* handle)
      : family_(family), handle_(handle) {}
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  const HostFileServices* family_;   // the family the handle came from
  HostFileData* handle_;
};
