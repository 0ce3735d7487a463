#pragma once
#include <string>

#include "platform/hostapp/Containers.h"

namespace hostapp {

// Refuses a scene whose plug-in data holds the exporter's settings record with a key of the
// wrong type: the exporter would pass over such a value without a word and export with its
// default instead. A stored colour must have its components from 0 to 1. Throws SceneError
// naming the setting and its place (path is the plug-in data's own place, "pluginData").
void CheckStoredExportSettings(const HostContainerData& pluginData, const std::string& path);

}  // namespace hostapp
