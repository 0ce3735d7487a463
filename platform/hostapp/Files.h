#pragma once
#include "host/abi/FileServices.h"

namespace hostapp {

const HostFileServices* FileFamily();

// Fault injection for tests: the next WriteBytes of any file fails, as a full disk would.
void FailNextFileWrite();
void ResetFileFaults();

}  // namespace hostapp
