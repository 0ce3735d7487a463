#pragma once
#include <cstdint>

#include "host/HostFilename.h"

// The plug-in's answer to the host's four messages (the body of qz7_main).
//   1: take the service table and the plug-in path (the first time only); -3 refuses the load
//   2: start the plug-in; 1 on success, 0 on failure
//   3: end it once every load has been ended; 1
//   4: 2
//   any other: -1
std::int32_t PluginMain(std::int32_t message, void* data1, void* data2, const char* path);

// The plug-in path handed over with the first message 1; empty before.
const char* PluginPath();

// The directory part of the plug-in path: where res/ is found.
HostFilename HostPluginDirectory();

// The number of message 1 calls not yet ended by a message 3.
std::int32_t PluginUseCount();

// Message 2: opens the resources and registers the export command; false when a step fails
// (what was made stays held until StopPlugin).
bool StartPlugin();

// The end: releases the command's objects, then the resources. A second call does nothing.
void StopPlugin();
