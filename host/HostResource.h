#pragma once
#include <cstdint>

#include "host/HostFilename.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"

// The plug-in's resource set (its string table and dialog layouts), opened once from the
// plug-in's directory and kept until the plug-in ends.
struct HostResource {
  // Opens the set under the directory, closing one opened before; false when the host cannot.
  [[nodiscard]] static bool Init(const HostFilename& directory);
  static void Free();
  static bool IsOpen();

  // Sets `into` to resource string id; false, leaving `into` alone, when the set has no such
  // string or is not open.
  [[nodiscard]] static bool LoadString(std::int32_t id, HostString& into);
  // Resource string id; empty when there is none.
  static HostString LoadString(std::int32_t id);

  static const HostResourceData* Handle();
};
