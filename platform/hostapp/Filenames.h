#pragma once
#include <functional>
#include <string>

#include "host/abi/FilenameServices.h"
#include "host/abi/Handles.h"

// A host file name: a path with '/' between its components.
struct HostFilenameData {
  std::string path;
};

namespace hostapp {

const HostFilenameServices* FilenameFamily();

// The path a host file name holds; empty for null or the shared empty handle.
std::string FilenamePath(const HostFilenameData* handle);

// Host-side helpers for handing file names to the plug-in. NewFilename answers null when the
// allocator refuses; SetFilenamePath refuses null and the shared empty handle.
HostFilenameData* NewFilename(const std::string& path);
bool SetFilenamePath(HostFilenameData* handle, const std::string& path);
void FreeFilename(HostFilenameData* handle);
bool IsSharedEmptyFilename(const HostFilenameData* handle);

// How the file-select dialog is answered: the handler gets the current path, may change it, and
// answers true for a chosen file. Without a handler every file selection is cancelled.
using FileSelectHandler =
    std::function<bool(std::string& path, int type, int flags, const std::string& title)>;
void SetFileSelectHandler(FileSelectHandler handler);

}  // namespace hostapp
