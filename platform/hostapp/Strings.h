#pragma once
#include <string>

#include "host/abi/Handles.h"

namespace hostapp {
// The text of a host string; empty for null or the shared empty handle.
std::string StringText(const HostStringData* handle);
}  // namespace hostapp
