#include "plugin/LineStyleTag.h"

#include "host/HostContainer.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostTag.h"

void ReadLineStyleTag(const HostNodeData* tag, ExportSettings& settings) {
  const HostContainer data = HostTag::Data(tag);
  LineStyle& line = settings.lineStyle;
  line.outlines = data.ReadBool(1000) ? 1 : 0;
  line.creases = data.ReadBool(1001) ? 1 : 0;
  line.creaseAngle = static_cast<float>(data.ReadFloat(1002));
  line.lineWidth = data.ReadInt(1003);
  line.mergeCoplanar = data.ReadBool(1004) ? 1 : 0;
  line.lineColour = data.ReadFVector(1005);
  line.lineBrightness = static_cast<float>(data.ReadFloat(1006));
  line.transparency = static_cast<float>(data.ReadFloat(1007));
  line.DeriveColour();
}

HostNodeData* FindLineStyleTag(const HostNodeData* object) {
  for (HostNodeData* tag = HostObject::FirstTag(object); tag; tag = HostListNode::Next(tag)) {
    if (HostListNode::Type(tag) == kHostTagPlugin && HostTag::PluginId(tag) == kLineStyleTagPluginId) return tag;
  }
  return nullptr;
}

bool ApplyNearestLineStyleTag(const HostNodeData* object, ExportSettings& settings) {
  for (const HostNodeData* at = object; at; at = HostListNode::Parent(at)) {
    if (const HostNodeData* tag = FindLineStyleTag(at)) {
      ReadLineStyleTag(tag, settings);
      return true;
    }
  }
  return false;
}
