/*
 * Declares the thread service table the host gives plug-ins.
 */
#pragma once
#include "host/abi/ThreadServices.h"

namespace hostapp {
const HostThreadServices* ThreadFamily();
}  // namespace hostapp
