/*
 * Implements HostString over the string family, read from the table on each call. Every operation
 * checks the family and the handle before calling the host, so without a table reads answer 0 or
 * "" and writes answer false.
 */
#include "host/HostString.h"

#include <cstring>

#include "host/HostServices.h"
#include "host/OwnedHandle.h"
#include "host/abi/StringServices.h"

namespace {
const HostStringServices* Strings() { return HostServices().strings; }
}  // namespace

HostString::HostString() = default;

// A text that finds no memory is the empty text, as the class promises; callers that must know
// use SetCString and Assign.
HostString::HostString(const char* text) { (void)SetCString(text); }

// The copy gets its own handle from OwnedHandle's default constructor and then copies the text, so
// two strings never share a handle.
HostString::HostString(const HostString& other) : OwnedHandle() { (void)Assign(other); }

HostString::HostString(HostString&& other) noexcept = default;

HostString& HostString::operator=(const HostString& other) {
  (void)Assign(other);
  return *this;
}

HostString& HostString::operator=(HostString&& other) noexcept = default;

HostString::~HostString() = default;

HostString HostString::FromCString(const char* text) { return HostString(text); }

HostString HostString::FromNumber(std::int64_t value) {
  HostString result;
  const HostStringServices* s = Strings();
  // With no family or handle, the result stays the empty string.
  if (s && result.handle_) s->SetNumber(result.handle_, value);
  return result;
}

bool HostString::SetCString(const char* text) {
  const HostStringServices* s = Strings();
  return s && handle_ && s->SetText(handle_, text) != 0;
}

bool HostString::Assign(const HostString& other) {
  const HostStringServices* s = Strings();
  return s && handle_ && other.handle_ && s->Copy(handle_, other.handle_) != 0;
}

bool HostString::Append(const HostString& tail) {
  // The tail's text is read through CText, so a tail without a handle answers false instead of
  // appending "".
  return tail.handle_ && Append(tail.CText());
}

bool HostString::Append(const char* tail) {
  const HostStringServices* s = Strings();
  return s && handle_ && s->Append(handle_, tail) != 0;
}

bool HostString::Equals(const HostString& other) const {
  const HostStringServices* s = Strings();
  return s && handle_ && other.handle_ && s->Equals(handle_, other.handle_) != 0;
}

bool HostString::Equals(const char* text) const {
  // The comparison is done locally with strcmp against CText; a null text answers false.
  return text && handle_ && std::strcmp(CText(), text) == 0;
}

std::int32_t HostString::Length() const {
  const HostStringServices* s = Strings();
  return s && handle_ ? s->Length(handle_) : 0;
}

const char* HostString::CText() const {
  const HostStringServices* s = Strings();
  return s && handle_ ? s->Text(handle_) : "";
}

std::int32_t HostString::GetCString(char* buffer, std::int32_t size, int conversion) const {
  const HostStringServices* s = Strings();
  if (!s || !handle_) {
    // Without a family or handle, the buffer still gets a terminating zero when it has room: size
    // 8 gives "" and an answer of 0.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return s->GetCString(handle_, buffer, size, conversion);
}
