#pragma once
// The host's rational time; the type itself is part of the contract with the host.
#include "host/abi/HostTime.h"
