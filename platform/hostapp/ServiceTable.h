#pragma once
#include "host/abi/ServiceTable.h"

namespace hostapp {
// The host's service table with every family this host serves; version 7300.
const HostServiceTable& ServiceTable();
}  // namespace hostapp
