#pragma once
#include <string>

#include "host/abi/FileServices.h"

namespace hostapp {

const HostFileServices* FileFamily();

// Why the file's last Open, WriteBytes or Close failed, naming the path and the system's reason;
// empty when it did not fail.
std::string FileFailure(const HostFileData* file);

// Whether an existing read-only file may be replaced (off unless the user said so).
void ReplaceReadOnlyFiles(bool replace);
// Whether the file exists and is read-only: no write bit at all, or none for this user.
bool IsReadOnlyFile(const std::string& path);

// The file that no write may replace while it is kept, by whatever name, link or hard link it
// is reached: the scene being exported. An empty path keeps none. False when the file cannot be
// looked at, with the system's reason.
bool KeepUnreplaced(const std::string& path, std::string& reason);

// Fault injection for tests: the next WriteBytes of any file fails, as a full disk would.
void FailNextFileWrite();
void ResetFileFaults();  // also turns ReplaceReadOnlyFiles off and keeps no file

}  // namespace hostapp
