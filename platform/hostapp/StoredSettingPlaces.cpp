#include "platform/hostapp/StoredSettingPlaces.h"

#include "host/abi/SceneNumbers.h"
#include "platform/hostapp/Containers.h"
#include "platform/hostapp/SceneTypes.h"
#include "plugin/SettingFields.h"

namespace hostapp {
namespace {

constexpr std::int32_t kRenderStyleKey = 1003;

// Why the export refuses the int stored as `value` for the field, as the export says it, when
// the field's gadget still shows that value (no option changed it); empty when there is no such
// value or the export takes it.
std::string RefusedWhileShown(const ContainerValue* value, const SettingField& field, const HostDialogData* dialog) {
  const Gadget* gadget = FindGadget(dialog, field.gadget);
  if (!value || value->type != kHostValueInt || !gadget || gadget->intValue != value->integer) return {};
  char why[200];
  if (SettingRangeRefused(field, value->integer, why, sizeof why) ||
      (field.key == kRenderStyleKey && RenderStyleRefused(value->integer, why, sizeof why)))
    return why;
  return {};
}

// The plug-in's refusal with the scene file and the place in it in front.
std::string Refusal(const std::string& scene, const std::string& place, const std::string& why) {
  return scene + ": " + place + ": the setting " + why + "; nothing is exported";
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
    const SettingField* field = SettingOfGadget(setting.gadget);
    if (!field) continue;
    const std::string why = RefusedWhileShown(FindValue(&document.renderSettings.data, setting.key), *field, dialog);
    if (!why.empty()) return Refusal(scene, std::string("render.") + setting.name, why);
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
    const std::string why = RefusedWhileShown(FindValue(&record, field.key), field, dialog);
    if (!why.empty()) {
      return Refusal(scene, "pluginData." + std::to_string(kHostExporterPluginId) + ".container." +
                                std::to_string(field.key), why);
    }
  }
  return {};
}

}  // namespace hostapp
