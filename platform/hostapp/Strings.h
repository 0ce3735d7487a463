#pragma once
#include <string>

#include "host/abi/Handles.h"
#include "host/abi/StringServices.h"

// A host string: 8-bit text.
struct HostStringData {
  std::string text;
};

namespace hostapp {

const HostStringServices* StringFamily();

// The text of a host string; empty for null or the shared empty handle.
std::string StringText(const HostStringData* handle);

// Host-side helpers for handing strings to the plug-in. NewString answers null when the
// allocator refuses; SetStringText refuses null and the shared empty handle.
HostStringData* NewString(const std::string& text);
bool SetStringText(HostStringData* handle, const std::string& text);
void FreeString(HostStringData* handle);
bool IsSharedEmptyString(const HostStringData* handle);

}  // namespace hostapp
