/*
 * Implements the string service table handed to plug-ins, and host-side helpers for the same
 * handles. Each handle is a HostStringData allocated through NewHandleObject; the one static
 * g_empty is shared as the table's empty string and is never written or freed, which Writable
 * enforces for every changing call. Changes run inside NoThrow, and each service answers with its
 * result.
 */
#include "platform/hostapp/Strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/hostapp/HandleAllocation.h"

namespace hostapp {
namespace {

// Plug-ins get its address as the table's first entry; Writable, FreeString and
// IsSharedEmptyString compare against that address.
HostStringData g_empty;

bool Writable(const HostStringData* s) { return s && s != &g_empty; }

HostStringData* AllocService() { return NewHandleObject<HostStringData>(); }

int SetTextService(HostStringData* s, const char* text) {
  if (!Writable(s)) return 0;
  return NoThrow([&] {
    s->text = text ? text : "";
    return 1;
  });
}

int CopyService(HostStringData* to, const HostStringData* from) {
  if (!Writable(to) || !from) return 0;
  return NoThrow([&] {
    // Copying a string onto itself is skipped and still answers 1.
    if (to != from) to->text = from->text;
    return 1;
  });
}

int AppendService(HostStringData* to, const char* tail) {
  if (!Writable(to) || !tail) return 0;
  return NoThrow([&] {
    to->text += std::string(tail);  // a copy first: tail may point into to's own text
    return 1;
  });
}

int SetNumberService(HostStringData* s, std::int64_t value) {
  if (!Writable(s)) return 0;
  return NoThrow([&] {
    s->text = std::to_string(value);
    return 1;
  });
}

int EqualsService(const HostStringData* a, const HostStringData* b) {
  return a && b && a->text == b->text ? 1 : 0;
}

std::int32_t LengthService(const HostStringData* s) {
  // Clamped so a text longer than INT32_MAX does not wrap to a negative length.
  return s ? static_cast<std::int32_t>(std::min<std::size_t>(s->text.size(), INT32_MAX)) : 0;
}

const char* TextService(const HostStringData* s) { return s ? s->text.c_str() : ""; }

std::int32_t GetCStringService(const HostStringData* s, char* buffer, std::int32_t size,
                               int conversion) {
  // Only the 8-bit conversion is served; any other answers 0 and leaves the buffer untouched.
  if (!s || !buffer || size <= 0 || conversion != kHostStringConversion8Bit) return 0;
  // One byte is kept for the terminator: with size 4 and text "hello", "hel" is copied and 3 is
  // answered.
  const std::size_t n = std::min<std::size_t>(s->text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, s->text.data(), n);
  buffer[n] = '\0';
  return static_cast<std::int32_t>(n);
}

}  // namespace

const HostStringServices* StringFamily() {
  static const HostStringServices family = {
      &g_empty,
      AllocService,
      FreeString,
      SetTextService,
      CopyService,
      AppendService,
      SetNumberService,
      EqualsService,
      LengthService,
      TextService,
      GetCStringService,
  };
  return &family;
}

std::string StringText(const HostStringData* handle) { return handle ? handle->text : std::string(); }

HostStringData* NewString(const std::string& text) {
  HostStringData* s = AllocService();
  // A handle whose text cannot be set is freed, so the caller gets either a filled handle or null.
  if (s && !SetStringText(s, text)) {
    FreeString(s);
    return nullptr;
  }
  return s;
}

bool SetStringText(HostStringData* handle, const std::string& text) {
  if (!Writable(handle)) return false;
  return NoThrow([&] {
    handle->text = text;
    return 1;
  }) != 0;
}

void FreeString(HostStringData* handle) {
  // Null and the shared empty handle are passed over, so freeing either does nothing.
  if (Writable(handle)) delete handle;
}

bool IsSharedEmptyString(const HostStringData* handle) { return handle == &g_empty; }

}  // namespace hostapp
