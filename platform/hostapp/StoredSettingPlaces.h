#pragma once
#include <string>

#include "platform/hostapp/Dialogs.h"
#include "platform/hostapp/Document.h"

namespace hostapp {

// The first setting stored in the scene that the export dialog still shows (no option changed
// it) and that an export refuses, said as the scene's errors are: "scene.json:
// pluginData.1008095.container.1007: the setting height must be a whole number from 1 to 3276
// (got 0); nothing is exported". When the render settings were taken, the size and frame rate
// they gave are looked at in their place instead ("scene.json: render.fps: ..."). Empty when
// there is none. `scene` is the file as the user named it.
std::string RefusedStoredSetting(const HostDocumentData& document, const HostDialogData* dialog,
                                 const std::string& scene, bool renderSettingsTaken);

}  // namespace hostapp
