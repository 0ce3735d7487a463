#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "host/OwnedHandle.h"
#include "host/abi/Handles.h"

struct HostStringServices;

// An owning host text. A new string is empty; when the host has no memory left it holds the
// family's shared empty handle, which reads as empty, takes no writes and is never released.
// Without a host table the handle is null and every operation does nothing. Copies copy the
// text: two strings never share a handle.
class HostString
    : public HostAllocated,
      public OwnedHandle<HostStringServices, HostStringData, &HostServiceTable::strings> {
 public:
  HostString();
  explicit HostString(const char* text);
  HostString(const HostString& other);
  HostString(HostString&& other) noexcept;
  HostString& operator=(const HostString& other);
  HostString& operator=(HostString&& other) noexcept;
  ~HostString();

  static HostString FromCString(const char* text);
  static HostString FromNumber(std::int64_t value);   // decimal

  // Each answers false when the handle takes no writes.
  [[nodiscard]] bool SetCString(const char* text);
  [[nodiscard]] bool Assign(const HostString& other);               // copies the text
  [[nodiscard]] bool Append(const HostString& tail);
  [[nodiscard]] bool Append(const char* tail);

  bool Equals(const HostString& other) const;          // exact comparison
  bool Equals(const char* text) const;
  std::int32_t Length() const;
  bool IsEmpty() const { return Length() == 0; }
  const char* CText() const;                           // "" when empty; valid until a change

  // The text as 8-bit characters into buffer of size bytes with a terminating zero (cut when
  // longer); answers the characters copied.
  std::int32_t GetCString(char* buffer, std::int32_t size, int conversion = 1) const;

};
