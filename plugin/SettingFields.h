#pragma once
#include <cstdint>
#include <cstdio>

#include "host/abi/ContainerServices.h"
#include "movie/Twips.h"
#include "plugin/ExportSettings.h"

// Every stored export setting, once: its field, its document key, the dialog gadget that shows
// it, how the value is held and shown, and the values an export accepts. Loading, saving, the
// export dialog, the line-style tag and the host's command line all walk this table, so a
// setting cannot be stored under one key and read under another, or checked in one place and
// not in the next.
//
// The header holds only data, so that the host application can read the limits and gadgets
// without linking the plug-in.

// How a value is stored in the document and held in the record.
enum class SettingValue { Int, Bool, Real, Vector, Text };

// The container value type a setting is stored as (kHostValueInt ...).
constexpr int StoredType(SettingValue value) {
  switch (value) {
    case SettingValue::Int: return kHostValueInt;
    case SettingValue::Bool: return kHostValueBool;
    case SettingValue::Real: return kHostValueReal;
    case SettingValue::Vector: return kHostValueVector;
    case SettingValue::Text: return kHostValueText;
  }
  return 0;
}

// How the dialog shows it. A colour gadget shows two rows: the colour, and the brightness row
// that follows it in the table.
enum class SettingGadget { None, Int, Choice, Check, Text, Angle, Fraction, Colour, Brightness };

// What happens to a value outside [min, max] (Int rows; the other rows take any value).
enum class SettingBound {
  Any,      // nothing: every value is taken
  Refused,  // an export with such a value is refused, naming the setting and the value
  Clamped,  // the dialog holds it to the range when it reads the gadget; a stored value stays
};

struct SettingField {
  const char* name;           // the field's name, as messages give it
  std::int32_t key;           // document key under the plug-in's record
  std::int32_t gadget;        // export dialog gadget; 0 for none
  SettingValue value;
  SettingGadget shown;
  SettingBound bound;
  std::int32_t min, max;      // the accepted range of an Int row
  bool readFirst;             // read on OK before the output file is settled
  std::int32_t tagKey;        // key in a line-style tag; 0 when the tag does not hold it
  const char* tagName;        // the field's name in a scene file's line-style tag
  // The field in a record; exactly the one that matches `value` is set (a Real row's float).
  std::int32_t* (*intIn)(ExportSettings&);
  float* (*realIn)(ExportSettings&);
  FVector* (*vectorIn)(ExportSettings&);
  HostString* (*textIn)(ExportSettings&);
};

// The key of the record that marks it as stored: it holds the int 1 when a record is stored, and
// a record without it is none.
constexpr std::int32_t kStoredRecordKey = 1000;

// The largest movie side in pixels: the movie's header gives its size in twips in 16 bits.
constexpr std::int32_t kMaxMovieSide = MaxPixelsInTwipsField(16);
// The movie's header gives whole frame rates up to 255.
constexpr std::int32_t kMaxMovieFrameRate = 255;
// The dialog's line width gadget and what the dialog holds a typed width to.
constexpr std::int32_t kMaxLineWidth = 20;

namespace setting_fields {

constexpr std::int32_t kIntMax = 2147483647;

constexpr SettingField Int(const char* name, std::int32_t key, std::int32_t gadget, SettingGadget shown,
                           SettingBound bound, std::int32_t min, std::int32_t max, bool readFirst,
                           std::int32_t* (*in)(ExportSettings&), std::int32_t tagKey = 0,
                           const char* tagName = nullptr) {
  return {name, key, gadget, SettingValue::Int, shown, bound, min, max, readFirst, tagKey, tagName,
          in, nullptr, nullptr, nullptr};
}
constexpr SettingField Bool(const char* name, std::int32_t key, std::int32_t gadget,
                            std::int32_t* (*in)(ExportSettings&), std::int32_t tagKey = 0,
                            const char* tagName = nullptr) {
  return {name, key, gadget, SettingValue::Bool, gadget ? SettingGadget::Check : SettingGadget::None,
          SettingBound::Any, 0, 1, false, tagKey, tagName, in, nullptr, nullptr, nullptr};
}
constexpr SettingField Real(const char* name, std::int32_t key, std::int32_t gadget, SettingGadget shown,
                            float* (*in)(ExportSettings&), std::int32_t tagKey = 0,
                            const char* tagName = nullptr) {
  return {name, key, gadget, SettingValue::Real, shown, SettingBound::Any, 0, 0, false, tagKey, tagName,
          nullptr, in, nullptr, nullptr};
}
constexpr SettingField Vector(const char* name, std::int32_t key, std::int32_t gadget,
                              FVector* (*in)(ExportSettings&), std::int32_t tagKey = 0,
                              const char* tagName = nullptr) {
  return {name, key, gadget, SettingValue::Vector, SettingGadget::Colour, SettingBound::Any, 0, 0, false,
          tagKey, tagName, nullptr, nullptr, in, nullptr};
}
constexpr SettingField Text(const char* name, std::int32_t key, std::int32_t gadget,
                            HostString* (*in)(ExportSettings&)) {
  return {name, key, gadget, SettingValue::Text, SettingGadget::Text, SettingBound::Any, 0, 0, true, 0,
          nullptr, nullptr, nullptr, nullptr, in};
}

using B = SettingBound;
using G = SettingGadget;
constexpr bool kFirst = true;   // read on OK before the output file is settled
constexpr bool kLater = false;  // read after it

}  // namespace setting_fields

// In key order, which is the order they are stored in. Key 1019 is not used.
inline constexpr SettingField kSettingFields[] = {
    setting_fields::Int("firstFrame", 1001, 10010, setting_fields::G::Int, setting_fields::B::Any,
                        -setting_fields::kIntMax, setting_fields::kIntMax, setting_fields::kFirst,
                        [](ExportSettings& s) { return &s.firstFrame; }),
    setting_fields::Int("lastFrame", 1002, 10011, setting_fields::G::Int, setting_fields::B::Any,
                        -setting_fields::kIntMax, setting_fields::kIntMax, setting_fields::kFirst,
                        [](ExportSettings& s) { return &s.lastFrame; }),
    setting_fields::Int("renderStyle", 1003, 10035, setting_fields::G::Choice, setting_fields::B::Any, 0, 0,
                        setting_fields::kFirst, [](ExportSettings& s) { return &s.renderStyle; }),
    setting_fields::Int("faceMode", 1004, 10047, setting_fields::G::Choice, setting_fields::B::Any, 0, 0,
                        setting_fields::kFirst, [](ExportSettings& s) { return &s.faceMode; }),
    setting_fields::Int("frameRate", 1005, 10034, setting_fields::G::Int, setting_fields::B::Refused, 1,
                        kMaxMovieFrameRate, setting_fields::kFirst, [](ExportSettings& s) { return &s.frameRate; }),
    setting_fields::Int("width", 1006, 10012, setting_fields::G::Int, setting_fields::B::Refused, 1,
                        kMaxMovieSide, setting_fields::kFirst, [](ExportSettings& s) { return &s.width; }),
    setting_fields::Int("height", 1007, 10013, setting_fields::G::Int, setting_fields::B::Refused, 1,
                        kMaxMovieSide, setting_fields::kFirst, [](ExportSettings& s) { return &s.height; }),
    setting_fields::Text("outputPath", 1008, 10051, [](ExportSettings& s) { return &s.outputPath; }),
    setting_fields::Vector("backgroundColour", 1009, 10054,
                           [](ExportSettings& s) { return &s.backgroundColour; }),
    setting_fields::Real("backgroundBrightness", 1010, 10054, setting_fields::G::Brightness,
                         [](ExportSettings& s) { return &s.backgroundBrightness; }),
    setting_fields::Bool("outlines", 1011, 10055, [](ExportSettings& s) { return &s.lineStyle.outlines; },
                         kHostLineStyleOutlines, "outlines"),
    setting_fields::Bool("creases", 1012, 10056, [](ExportSettings& s) { return &s.lineStyle.creases; },
                         kHostLineStyleCreases, "creases"),
    setting_fields::Real("creaseAngle", 1013, 10057, setting_fields::G::Angle,
                         [](ExportSettings& s) { return &s.lineStyle.creaseAngle; }, kHostLineStyleCreaseAngle, "creaseAngle"),
    setting_fields::Int("lineWidth", 1014, 10058, setting_fields::G::Int, setting_fields::B::Clamped, 0,
                        kMaxLineWidth, setting_fields::kLater,
                        [](ExportSettings& s) { return &s.lineStyle.lineWidth; }, kHostLineStyleLineWidth, "lineWidth"),
    setting_fields::Bool("mergeCoplanar", 1015, 0, [](ExportSettings& s) { return &s.lineStyle.mergeCoplanar; },
                         kHostLineStyleMergeCoplanar, "mergeCoplanar"),
    setting_fields::Vector("lineColour", 1016, 10059, [](ExportSettings& s) { return &s.lineStyle.lineColour; },
                           kHostLineStyleLineColour, "lineColor"),
    setting_fields::Real("lineBrightness", 1017, 10059, setting_fields::G::Brightness,
                         [](ExportSettings& s) { return &s.lineStyle.lineBrightness; }, kHostLineStyleLineBrightness, "lineBrightness"),
    setting_fields::Real("transparency", 1018, 10060, setting_fields::G::Fraction,
                         [](ExportSettings& s) { return &s.lineStyle.transparency; }, kHostLineStyleTransparency, "transparency"),
    setting_fields::Bool("htmlPage", 1020, 10052, [](ExportSettings& s) { return &s.htmlPage; }),
    setting_fields::Bool("playerMenu", 1021, 10061, [](ExportSettings& s) { return &s.playerMenu; }),
    setting_fields::Bool("playerLoop", 1022, 10062, [](ExportSettings& s) { return &s.playerLoop; }),
    setting_fields::Bool("playerPlay", 1023, 10063, [](ExportSettings& s) { return &s.playerPlay; }),
    setting_fields::Int("playerQuality", 1024, 10064, setting_fields::G::Choice, setting_fields::B::Any, 0, 0,
                        setting_fields::kLater, [](ExportSettings& s) { return &s.playerQuality; }),
    setting_fields::Int("windowMode", 1025, 10070, setting_fields::G::Choice, setting_fields::B::Any, 0, 0,
                        setting_fields::kLater, [](ExportSettings& s) { return &s.windowMode; }),
    setting_fields::Int("alignH", 1026, 10074, setting_fields::G::Choice, setting_fields::B::Any, 0, 0,
                        setting_fields::kLater, [](ExportSettings& s) { return &s.alignH; }),
    setting_fields::Int("alignV", 1027, 10078, setting_fields::G::Choice, setting_fields::B::Any, 0, 0,
                        setting_fields::kLater, [](ExportSettings& s) { return &s.alignV; }),
};

// The row of a dialog gadget (the colour row for a colour gadget); null when no row shows it.
constexpr const SettingField* SettingOfGadget(std::int32_t gadget) {
  for (const SettingField& f : kSettingFields)
    if (f.gadget == gadget) return &f;
  return nullptr;
}

// What an Int row with a refused or clamped range asks for, as every message says it:
// "must be a whole number from 1 to 3276". Answers what snprintf answers.
inline int FormatSettingRange(const SettingField& field, char* out, std::size_t size) {
  return std::snprintf(out, size, "must be a whole number from %d to %d", static_cast<int>(field.min),
                       static_cast<int>(field.max));
}

// Why an export refuses `value` in a row whose range it refuses, as every message says it:
// "height must be a whole number from 1 to 3276 (got 0)". False when the row takes any value or
// the value lies in its range.
inline bool SettingRangeRefused(const SettingField& field, std::int32_t value, char* why, std::size_t size) {
  if (field.bound != SettingBound::Refused || (value >= field.min && value <= field.max)) return false;
  char range[80];
  FormatSettingRange(field, range, sizeof range);
  std::snprintf(why, size, "%s %s (got %d)", field.name, range, static_cast<int>(value));
  return true;
}

// Why an export refuses a render style, which the converter would not know and so draw nothing
// into every frame: "renderStyle must be one of 10037, ... (got 5)". False for one of the seven.
inline bool RenderStyleRefused(std::int32_t style, char* why, std::size_t size) {
  if (IsRenderStyle(style)) return false;
  std::snprintf(why, size, "renderStyle must be one of %d, %d, %d, %d, %d, %d, %d (got %d)", kStyleWireFrame,
                kStyleHiddenLines, kStyleLinesByColour, kStyleFilled, kStyleCartoonQuantized,
                kStyleCartoonSnappedNormal, kStyleCartoonTwoTone, static_cast<int>(style));
  return true;
}

// Checks the refused ranges of the table and the render style. False, with `why` naming the
// first setting outside its range and its value ("width must be a whole number from 1 to 3276
// (got 0)"), when the record cannot be exported.
bool CheckExportSettings(const ExportSettings& settings, char* why, std::size_t size);
