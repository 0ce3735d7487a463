/*
 * Checks the exporter's settings record stored in a scene's plug-in data before an export uses it.
 * CheckStoredExportSettings finds the record under the exporter's plug-in id and copies its nested
 * entries into a container so FindValue can look keys up inside it. It then checks the record-mark
 * key and each field of kSettingFields against the type the table expects, and range-checks the
 * colour vectors. Refusals go to Fail with a place built by Member, as
 * "pluginData.<id>.container.<key>".
 */
#include "platform/hostapp/StoredSettingsCheck.h"

#include "host/abi/SceneNumbers.h"
#include "platform/hostapp/SceneJson.h"
#include "plugin/SettingFields.h"

namespace hostapp {
namespace {

// A value type as the scene file writes it.
const char* TypeName(int type) {
  switch (type) {
    case kHostValueInt: return "an int";
    case kHostValueReal: return "a real";
    case kHostValueBool: return "a bool";
    case kHostValueVector: return "a vector";
    case kHostValueText: return "a text";
    case kHostValueTime: return "a time";
    case kHostValueContainer: return "a container";
  }
  return "a value of no known type";
}

// A key absent from the record passes; only a present value of another type is refused, naming
// both types, as "must be an int, not a real".
void CheckType(const HostContainerData& record, std::int32_t key, int type, const std::string& what,
               const std::string& path) {
  const ContainerValue* value = FindValue(&record, key);
  if (!value || value->type == type) return;
  Fail(Member(path, std::to_string(key)),
       what + " must be " + TypeName(type) + ", not " + TypeName(value->type));
}

}  // namespace

void CheckStoredExportSettings(const HostContainerData& pluginData, const std::string& path) {
  const ContainerValue* stored = FindValue(&pluginData, kHostExporterPluginId);
  if (!stored) return;
  const std::string at = Member(path, std::to_string(kHostExporterPluginId));
  if (stored->type != kHostValueContainer) {
    Fail(at, std::string("the exporter's settings must be a container, not ") + TypeName(stored->type));
  }
  // FindValue takes a container, so the stored entries are copied into one to look keys up inside
  // the record.
  HostContainerData record;
  record.entries = stored->nested;
  const std::string inside = Member(at, "container");
  CheckType(record, kStoredRecordKey, kHostValueInt, "the mark of a stored record (1)", inside);
  for (const SettingField& field : kSettingFields) {
    // StoredType turns the field's setting kind into the value type the scene file writes for it.
    CheckType(record, field.key, StoredType(field.value), field.name, inside);
    // The vector settings are colours, whose components the export takes as 0 to 1.
    const ContainerValue* value = FindValue(&record, field.key);
    if (value && field.value == SettingValue::Vector) {
      CheckColour(value->vector, Member(Member(inside, std::to_string(field.key)), "vector"));
    }
  }
}

}  // namespace hostapp
