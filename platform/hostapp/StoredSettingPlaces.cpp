#include "platform/hostapp/StoredSettingPlaces.h"

#include "host/abi/SceneNumbers.h"
#include "platform/hostapp/Containers.h"
#include "platform/hostapp/SceneTypes.h"
#include "plugin/SettingFields.h"

namespace hostapp {
namespace {

constexpr std::int32_t kRenderStyleKey = 1003;

// What is wrong with an int setting's value, as the export says it; empty when it may be exported.
std::string WhyRefused(const SettingField& field, std::int32_t value) {
  char why[200];
  if (SettingRangeRefused(field, value, why, sizeof why) ||
      (field.key == kRenderStyleKey && RenderStyleRefused(value, why, sizeof why)))
    return why;
  return {};
}

// The render settings "take render settings" writes into the gadgets the export refuses.
struct RenderSetting {
  std::int32_t gadget, key;
  const char* name;  // its name in the scene file's render block
};
constexpr RenderSetting kRenderSettings[] = {
    {10012, kRenderWidthKey, "width"}, {10013, kRenderHeightKey, "height"}, {10034, kRenderFpsKey, "fps"}};

// A render setting taken into a gadget that still shows it and that the export refuses, or empty.
std::string RefusedRenderSetting(const HostDocumentData& document, const HostDialogData* dialog,
                                 const std::string& scene) {
  for (const RenderSetting& setting : kRenderSettings) {
    const ContainerValue* value = FindValue(&document.renderSettings.data, setting.key);
    const Gadget* gadget = FindGadget(dialog, setting.gadget);
    const SettingField* field = SettingOfGadget(setting.gadget);
    if (!value || value->type != kHostValueInt || !gadget || !field || gadget->intValue != value->integer) continue;
    const std::string why = WhyRefused(*field, value->integer);
    if (!why.empty()) return scene + ": render." + setting.name + ": the setting " + why + "; nothing is exported";
  }
  return {};
}

bool TakenFromRenderSettings(std::int32_t gadget) {
  for (const RenderSetting& setting : kRenderSettings) {
    if (setting.gadget == gadget) return true;
  }
  return false;
}

}  // namespace

std::string RefusedStoredSetting(const HostDocumentData& document, const HostDialogData* dialog,
                                 const std::string& scene, bool renderSettingsTaken) {
  if (renderSettingsTaken) {
    const std::string refused = RefusedRenderSetting(document, dialog, scene);
    if (!refused.empty()) return refused;
  }
  const auto data = document.dataByKind.find(kPluginDataKind);
  if (data == document.dataByKind.end()) return {};
  const ContainerValue* stored = FindValue(&data->second, kHostExporterPluginId);
  if (!stored || stored->type != kHostValueContainer) return {};
  HostContainerData record;
  record.entries = stored->nested;
  const ContainerValue* mark = FindValue(&record, kStoredRecordKey);
  if (!mark || mark->type != kHostValueInt || mark->integer != 1) return {};
  for (const SettingField& field : kSettingFields) {
    if (field.value != SettingValue::Int || !field.gadget) continue;
    if (renderSettingsTaken && TakenFromRenderSettings(field.gadget)) continue;
    const ContainerValue* value = FindValue(&record, field.key);
    const Gadget* gadget = FindGadget(dialog, field.gadget);
    if (!value || value->type != kHostValueInt || !gadget || gadget->intValue != value->integer) continue;
    const std::string why = WhyRefused(field, value->integer);
    if (why.empty()) continue;
    return scene + ": pluginData." + std::to_string(kHostExporterPluginId) + ".container." +
           std::to_string(field.key) + ": the setting " + why + "; nothing is exported";
  }
  return {};
}

}  // namespace hostapp
