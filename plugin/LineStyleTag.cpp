/*
 * Carries a line-style plug-in tag's values into export settings. ApplyNearestLineStyleTag walks
 * from an object up through its parents. FindLineStyleTag scans each one's tag list, and
 * ReadLineStyleTag copies the first match's fields through the shared setting-field table.
 */
#include "plugin/LineStyleTag.h"

#include "host/HostContainer.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostTag.h"
#include "plugin/SettingFields.h"

void ReadLineStyleTag(const HostNodeData* tag, ExportSettings& settings) {
  const HostContainer data = HostTag::Data(tag);
  // Only table entries with a tag key are read, and each read overwrites the setting whether or
  // not the tag holds that key.
  for (const SettingField& field : kSettingFields) {
    if (!field.tagKey) continue;
    switch (field.value) {
      case SettingValue::Int: *field.intIn(settings) = data.ReadInt(field.tagKey); break;
      case SettingValue::Bool: *field.intIn(settings) = data.ReadBool(field.tagKey) ? 1 : 0; break;
      case SettingValue::Real: *field.realIn(settings) = static_cast<float>(data.ReadFloat(field.tagKey)); break;
      case SettingValue::Vector: *field.vectorIn(settings) = data.ReadFVector(field.tagKey); break;
      case SettingValue::Text: break;  // a tag holds no text
    }
  }
  // Must follow the reads so lineProduct and lineRGBA match the new colour, brightness and
  // transparency.
  settings.lineStyle.DeriveColour();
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
