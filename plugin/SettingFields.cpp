#include "plugin/SettingFields.h"

bool CheckExportSettings(const ExportSettings& settings, char* why, std::size_t size) {
  // The accessors give the field of a record to read or write; reading needs no other form.
  ExportSettings& s = const_cast<ExportSettings&>(settings);
  for (const SettingField& field : kSettingFields) {
    if (field.bound != SettingBound::Refused) continue;
    const std::int32_t value = *field.intIn(s);
    if (value >= field.min && value <= field.max) continue;
    char range[80];
    FormatSettingRange(field, range, sizeof range);
    std::snprintf(why, size, "%s %s (got %d)", field.name, range, static_cast<int>(value));
    return false;
  }
  return true;
}
