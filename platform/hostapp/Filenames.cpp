/*
 * Implements the plug-in's filename service table over HostFilenameData handles, each owning one
 * path string. Every service that writes goes through Store, which refuses null and the shared
 * g_empty handle. String work runs inside NoThrow, and its answer is what the service returns.
 * Path pieces come from FilenameParts, and SelectFileService defers to the handler installed by
 * SetFileSelectHandler. The helpers after the table let the host create, set and free handles
 * under the same rules.
 */
#include "platform/hostapp/Filenames.h"

#include <mutex>

#include "platform/hostapp/FilenameParts.h"
#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/Strings.h"

namespace hostapp {
namespace {

// Readers see an empty path here; writes are refused, and FreeFilename never deletes it.
HostFilenameData g_empty;
std::mutex g_selectMutex;
FileSelectHandler g_selectHandler;

bool Writable(const HostFilenameData* f) { return f && f != &g_empty; }

// Replaces the path of f; answers 0 when f takes no writes.
int Store(HostFilenameData* f, const std::string& path) {
  if (!Writable(f)) return 0;
  return NoThrow([&] {
    f->path = path;
    return 1;
  });
}

HostFilenameData* AllocService() { return NewHandleObject<HostFilenameData>(); }

// A null path stores "".
int SetTextService(HostFilenameData* f, const char* path) { return Store(f, path ? path : ""); }

int GetTextService(const HostFilenameData* f, HostStringData* out) {
  return f && SetStringText(out, f->path) ? 1 : 0;
}

const char* TextService(const HostFilenameData* f) { return f ? f->path.c_str() : ""; }

int CopyService(HostFilenameData* to, const HostFilenameData* from) {
  return from ? Store(to, from->path) : 0;
}

int DirectoryPartService(const HostFilenameData* f, HostFilenameData* out) {
  return f ? NoThrow([&] { return Store(out, DirectoryOf(f->path)); }) : 0;
}

int FilePartService(const HostFilenameData* f, HostFilenameData* out) {
  return f ? NoThrow([&] { return Store(out, FileOf(f->path)); }) : 0;
}

int ClearSuffixService(HostFilenameData* f) {
  return Writable(f) ? NoThrow([&] { return Store(f, WithoutSuffix(f->path)); }) : 0;
}

int SetSuffixService(HostFilenameData* f, const char* suffix) {
  if (!Writable(f) || !suffix) return 0;
  std::string s = suffix;
  // One leading dot is dropped, so ".swf" and "swf" both turn "/d/a.old" into "/d/a.swf".
  if (!s.empty() && s.front() == '.') s.erase(0, 1);
  // Refused when the suffix holds a slash or the path ends in '/', leaving no file part to carry
  // it.
  if (s.find('/') != std::string::npos || FileOf(f->path).empty()) return 0;
  // "" or "." clears the suffix.
  if (s.empty()) return ClearSuffixService(f);
  return NoThrow([&] { return Store(f, WithoutSuffix(f->path) + "." + s); });
}

int ConcatService(HostFilenameData* f, const char* component) {
  if (!Writable(f) || !component) return 0;
  std::string c = component;
  // Leading slashes are stripped so that the component goes under f's path: "/x" on "/a" gives
  // "/a/x". Only slashes, or nothing at all, is refused.
  c.erase(0, c.find_first_not_of('/'));
  if (c.empty()) return 0;
  return NoThrow([&] { return Store(f, JoinPath(f->path, c)); });
}

int SetFileService(HostFilenameData* f, const HostFilenameData* file) {
  if (!Writable(f) || !file) return 0;
  return NoThrow([&] {
    const std::string name = FileOf(file->path);
    if (name.empty()) return 0;
    // Keeps f's directory and takes file's name. A bare-name f has no directory, so the result is
    // just that name.
    return Store(f, JoinPath(DirectoryOf(f->path), name));
  });
}

int SetDirectoryService(HostFilenameData* f, const HostFilenameData* directory) {
  if (!Writable(f) || !directory) return 0;
  return NoThrow([&] { return Store(f, JoinPath(directory->path, FileOf(f->path))); });
}

int SelectFileService(HostFilenameData* f, int type, int flags, const char* title) {
  if (!Writable(f)) return 0;
  FileSelectHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_selectMutex);
    // The handler is copied under the lock and called without it, so a long dialog does not block
    // SetFileSelectHandler.
    handler = g_selectHandler;
  }
  if (!handler) return 0;
  return NoThrow([&] {
    std::string path = f->path;
    // The handler edits a copy, and f changes only when it answers true.
    if (!handler(path, type, flags, title ? title : "")) return 0;
    return Store(f, path);
  });
}

}  // namespace

const HostFilenameServices* FilenameFamily() {
  // Positional initialisation: the order must match the fields of HostFilenameServices.
  static const HostFilenameServices family = {
      &g_empty,
      AllocService,
      FreeFilename,
      SetTextService,
      GetTextService,
      TextService,
      CopyService,
      DirectoryPartService,
      FilePartService,
      SetSuffixService,
      ClearSuffixService,
      ConcatService,
      SetFileService,
      SetDirectoryService,
      SelectFileService,
  };
  return &family;
}

std::string FilenamePath(const HostFilenameData* handle) {
  return handle ? handle->path : std::string();
}

HostFilenameData* NewFilename(const std::string& path) {
  HostFilenameData* f = AllocService();
  // A fresh handle that cannot take the path is freed, and null is returned.
  if (f && !Store(f, path)) {
    FreeFilename(f);
    return nullptr;
  }
  return f;
}

bool SetFilenamePath(HostFilenameData* handle, const std::string& path) {
  return Store(handle, path) != 0;
}

void FreeFilename(HostFilenameData* handle) {
  // Null and the shared empty handle are never deleted.
  if (Writable(handle)) delete handle;
}

bool IsSharedEmptyFilename(const HostFilenameData* handle) { return handle == &g_empty; }

void SetFileSelectHandler(FileSelectHandler handler) {
  std::lock_guard<std::mutex> lock(g_selectMutex);
  g_selectHandler = std::move(handler);
}

}  // namespace hostapp
