#pragma once
#include "host/HostMemory.h"
#include "host/HostString.h"
#include "host/OwnedHandle.h"
#include "host/abi/Handles.h"

struct HostFilenameServices;

// An owning host file name: a path with a directory part, a file part and an optional suffix.
// Holds the shared empty handle (the empty name, no writes, never released) when the host has
// no memory; null without a host table. Copies copy the path.
class HostFilename
    : public HostAllocated,
      public OwnedHandle<HostFilenameServices, HostFilenameData, &HostServiceTable::filenames> {
 public:
  HostFilename();
  explicit HostFilename(const char* path);
  HostFilename(const HostFilename& other);
  HostFilename(HostFilename&& other) noexcept;
  HostFilename& operator=(const HostFilename& other);
  HostFilename& operator=(HostFilename&& other) noexcept;
  ~HostFilename();

  // Each setter answers false when the handle takes no writes or the operation does not apply.
  [[nodiscard]] bool SetText(const char* path);
  [[nodiscard]] bool SetText(const HostString& path);
  [[nodiscard]] bool Assign(const HostFilename& other);

  HostFilename DirectoryPart() const;        // "/a/b/c.swf" gives "/a/b"
  HostFilename FilePart() const;             // "/a/b/c.swf" gives "c.swf"
  // The same into `part`, answering false when the host had no memory for it, so that a part
  // that could not be made is never taken for an empty one.
  [[nodiscard]] bool DirectoryPart(HostFilename& part) const;
  [[nodiscard]] bool FilePart(HostFilename& part) const;
  [[nodiscard]] bool SetSuffix(const char* suffix);        // "c.txt" or "c" gives "c.swf"; needs a file part
  [[nodiscard]] bool ClearSuffix();                        // "c.swf" gives "c"
  [[nodiscard]] bool Concat(const char* component);        // "/a" and "b" give "/a/b"
  [[nodiscard]] bool SetFile(const HostFilename& file);    // keeps the directory, takes file's file part
  [[nodiscard]] bool SetDirectory(const HostFilename& directory);  // keeps the file part

  // The host's file-select dialog (type, kHostSelectLoad or kHostSelectSave, title or null);
  // answers true with the chosen path, false when the user cancelled.
  [[nodiscard]] bool SelectFile(int type, int flags, const char* title);

  HostString FileString() const;
  [[nodiscard]] bool FileString(HostString& into) const;   // false when the text could not be stored there
  const char* CText() const;                 // "" for the empty name
  bool IsEmpty() const;

};
