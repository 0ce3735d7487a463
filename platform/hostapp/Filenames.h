#pragma once
#include <string>

#include "host/abi/Handles.h"

namespace hostapp {
// The path a host file name holds; empty for null or the shared empty handle.
std::string FilenamePath(const HostFilenameData* handle);
}  // namespace hostapp
