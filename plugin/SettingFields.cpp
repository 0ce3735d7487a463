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
  // A style the converter does not know would draw nothing into every frame.
  if (!IsRenderStyle(settings.renderStyle)) {
    std::snprintf(why, size, "renderStyle must be one of %d, %d, %d, %d, %d, %d, %d (got %d)", kStyleWireFrame,
                  kStyleHiddenLines, kStyleLinesByColour, kStyleFilled, kStyleCartoonQuantized,
                  kStyleCartoonSnappedNormal, kStyleCartoonTwoTone, static_cast<int>(settings.renderStyle));
    return false;
  }
  return true;
}
