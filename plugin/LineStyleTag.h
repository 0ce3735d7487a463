#pragma once
#include <cstdint>

#include "host/abi/Handles.h"
#include "host/abi/SceneNumbers.h"
#include "plugin/ExportSettings.h"

// The exporter's line-style tag: a plug-in tag (type 5691, plug-in id 1010209) whose data holds
// a line style that replaces the export's own for its object and the objects below it.
constexpr std::int32_t kLineStyleTagPluginId = kHostLineStylePluginId;

// Reads the tag's keys 1000 to 1007 into settings.lineStyle (a missing key gives false, 0 or
// black) and derives the line colour from them. The width is taken as it is, unclamped.
void ReadLineStyleTag(const HostNodeData* tag, ExportSettings& settings);

// The object's first line-style tag, passing over other plug-ins' tags; null when it has none.
HostNodeData* FindLineStyleTag(const HostNodeData* object);

// Reads the line-style tag nearest up the hierarchy from the object (the object's own first,
// then its parent's, ...) into settings. False, settings untouched, when no object up to the
// top carries one.
bool ApplyNearestLineStyleTag(const HostNodeData* object, ExportSettings& settings);
