/*
 * Implements filenames over the filenames service table, with the handle owned by the OwnedHandle
 * base. Every edit answers false when the table or a needed handle is missing. The by-value part
 * and string getters build a fresh result and fill it through their bool overloads, so a failure
 * gives an empty result. CText answers a literal empty string when the table or handle is missing,
 * and IsEmpty relies on that.
 */
#include "host/HostFilename.h"

#include "host/HostServices.h"
#include "host/OwnedHandle.h"
#include "host/abi/FilenameServices.h"

namespace {
const HostFilenameServices* Filenames() { return HostServices().filenames; }
}  // namespace

HostFilename::HostFilename() = default;

// A name that finds no memory is the empty name, as the class promises; callers that must know
// use SetText and Assign.
HostFilename::HostFilename(const char* path) { (void)SetText(path); }

// The base gives the copy its own handle, and Assign then copies the text into it; a failed copy
// stays empty.
HostFilename::HostFilename(const HostFilename& other) : OwnedHandle() { (void)Assign(other); }

HostFilename::HostFilename(HostFilename&& other) noexcept = default;

// Copies into the handle already held; the result of Assign is dropped.
HostFilename& HostFilename::operator=(const HostFilename& other) {
  (void)Assign(other);
  return *this;
}

HostFilename& HostFilename::operator=(HostFilename&& other) noexcept = default;

HostFilename::~HostFilename() = default;

bool HostFilename::SetText(const char* path) {
  const HostFilenameServices* f = Filenames();
  return f && handle_ && f->SetText(handle_, path) != 0;
}

bool HostFilename::SetText(const HostString& path) {
  // A string holding no handle is refused; otherwise its C text goes through the char overload.
  return path.Handle() && SetText(path.CText());
}

bool HostFilename::Assign(const HostFilename& other) {
  const HostFilenameServices* f = Filenames();
  // Both names must hold handles.
  return f && handle_ && other.handle_ && f->Copy(handle_, other.handle_) != 0;
}

HostFilename HostFilename::DirectoryPart() const {
  HostFilename part;
  (void)DirectoryPart(part);  // empty when it could not be made
  return part;
}

HostFilename HostFilename::FilePart() const {
  HostFilename part;
  (void)FilePart(part);  // empty when it could not be made
  return part;
}

bool HostFilename::DirectoryPart(HostFilename& part) const {
  const HostFilenameServices* f = Filenames();
  // part is filled in place through its own handle.
  return f && handle_ && part.handle_ && f->DirectoryPart(handle_, part.handle_) != 0;
}

bool HostFilename::FilePart(HostFilename& part) const {
  const HostFilenameServices* f = Filenames();
  return f && handle_ && part.handle_ && f->FilePart(handle_, part.handle_) != 0;
}

bool HostFilename::SetSuffix(const char* suffix) {
  const HostFilenameServices* f = Filenames();
  return f && handle_ && f->SetSuffix(handle_, suffix) != 0;
}

bool HostFilename::ClearSuffix() {
  const HostFilenameServices* f = Filenames();
  return f && handle_ && f->ClearSuffix(handle_) != 0;
}

bool HostFilename::Concat(const char* component) {
  const HostFilenameServices* f = Filenames();
  return f && handle_ && f->Concat(handle_, component) != 0;
}

bool HostFilename::SetFile(const HostFilename& file) {
  const HostFilenameServices* f = Filenames();
  // The given file name must hold a handle.
  return f && handle_ && file.handle_ && f->SetFile(handle_, file.handle_) != 0;
}

bool HostFilename::SetDirectory(const HostFilename& directory) {
  const HostFilenameServices* f = Filenames();
  // The given directory must hold a handle.
  return f && handle_ && directory.handle_ && f->SetDirectory(handle_, directory.handle_) != 0;
}

bool HostFilename::SelectFile(int type, int flags, const char* title) {
  const HostFilenameServices* f = Filenames();
  return f && handle_ && f->SelectFile(handle_, type, flags, title) != 0;
}

HostString HostFilename::FileString() const {
  HostString text;
  (void)FileString(text);  // empty when it could not be stored
  return text;
}

bool HostFilename::FileString(HostString& into) const {
  const HostFilenameServices* f = Filenames();
  // into must hold a handle for the host to write into.
  return f && handle_ && into.Handle() && f->GetText(handle_, into.Handle()) != 0;
}

const char* HostFilename::CText() const {
  const HostFilenameServices* f = Filenames();
  // When the table or handle is missing, this answers a literal empty string instead of asking the
  // host.
  return f && handle_ ? f->Text(handle_) : "";
}

// Reads only the first character, so a name reads as empty both when its text is "" and when CText
// could not ask the host.
bool HostFilename::IsEmpty() const { return *CText() == '\0'; }
