#pragma once
#include "host/abi/Handles.h"

// File-name family (table word 9). A file name is a path with '/' as separator: a directory
// part, a file part and, in the file part, an optional suffix after the last dot. Every
// operation given a null handle does nothing and answers 0; the shared empty handle reads as the
// empty name and refuses every write.
struct HostFilenameServices {
  HostFilenameData* empty;                                            // the shared empty handle
  HostFilenameData* (*Alloc)();                                       // null on failure
  void (*Free)(HostFilenameData* name);                               // the empty handle stays
  int (*SetText)(HostFilenameData* name, const char* path);          // null path sets empty
  int (*GetText)(const HostFilenameData* name, HostStringData* out);
  const char* (*Text)(const HostFilenameData* name);                  // "" for null
  int (*Copy)(HostFilenameData* to, const HostFilenameData* from);
  int (*DirectoryPart)(const HostFilenameData* name, HostFilenameData* out);
  int (*FilePart)(const HostFilenameData* name, HostFilenameData* out);
  int (*SetSuffix)(HostFilenameData* name, const char* suffix);      // replaces or adds
  int (*ClearSuffix)(HostFilenameData* name);
  int (*Concat)(HostFilenameData* name, const char* component);      // appends a path component
  int (*SetFile)(HostFilenameData* name, const HostFilenameData* file);
  int (*SetDirectory)(HostFilenameData* name, const HostFilenameData* directory);
  // The host's file-select dialog: answers 1 with the chosen path in name, 0 when cancelled.
  int (*SelectFile)(HostFilenameData* name, int type, int flags, const char* title);
};

// SelectFile flags.
constexpr int kHostSelectLoad = 0;
constexpr int kHostSelectSave = 1;
