#include "plugin/SettingFields.h"

bool CheckExportSettings(const ExportSettings& settings, char* why, std::size_t size) {
  // The accessors give the field of a record to read or write; reading needs no other form.
  ExportSettings& s = const_cast<ExportSettings&>(settings);
  for (const SettingField& field : kSettingFields) {
    if (field.bound == SettingBound::Refused && SettingRangeRefused(field, *field.intIn(s), why, size)) return false;
  }
  return !RenderStyleRefused(settings.renderStyle, why, size);
}
