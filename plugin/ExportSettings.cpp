#include "plugin/ExportSettings.h"

#include <cmath>

#include "host/HostContainer.h"
#include "host/HostDocument.h"
#include "host/abi/ContainerServices.h"
#include "host/abi/StringServices.h"
#include "plugin/SettingFields.h"

namespace {

FVector Times(float s, const FVector& v) { return FVector(s * v.x, s * v.y, s * v.z); }

std::int32_t Flag(bool b) { return b ? 1 : 0; }

// A scene exports its own frame range, from its start to its end, unless its stored settings
// give one: a range of frame 0 alone would make a movie of one frame of an animated scene. A host
// that does not give the end leaves the range as it is.
void TakeDocumentRange(const HostDocumentData* document, ExportSettings& s) {
  HostTime end;
  if (!HostDocument::EndTime(document, end)) return;
  const std::int32_t fps = HostDocument::Fps(document);
  s.firstFrame = HostDocument::StartTime(document).FrameAt(fps);
  s.lastFrame = end.FrameAt(fps);
}

}  // namespace

std::uint8_t ColourByte(float c) {
  const double scaled = static_cast<double>(c) * 255.0;
  // Values beyond any colour (or not a number) have no meaningful byte; they give 0 rather
  // than an undefined conversion.
  if (!(std::fabs(scaled) < 9.0e18)) return 0;
  return static_cast<std::uint8_t>(static_cast<std::int64_t>(scaled) & 0xFF);
}

void LineStyle::DeriveColour() {
  lineProduct = Times(lineBrightness, lineColour);
  lineRGBA.r = ColourByte(lineProduct.x);
  lineRGBA.g = ColourByte(lineProduct.y);
  lineRGBA.b = ColourByte(lineProduct.z);
  lineRGBA.a = ColourByte(1.0f - transparency);
}

void ExportSettings::DeriveBackgroundColour() {
  backgroundProduct = Times(backgroundBrightness, backgroundColour);
  backgroundRGBA.r = ColourByte(backgroundProduct.x);
  backgroundRGBA.g = ColourByte(backgroundProduct.y);
  backgroundRGBA.b = ColourByte(backgroundProduct.z);
  backgroundRGBA.a = 255;
}

void ExportSettings::DeriveColours() {
  DeriveBackgroundColour();
  lineStyle.DeriveColour();
}

void ExportSettings::SetDefaults() {
  firstFrame = 0;
  lastFrame = 0;
  renderStyle = kStyleWireFrame;
  faceMode = kFaceModeFrontOnly;
  frameRate = 12;
  width = 320;
  height = 240;
  (void)outputPath.SetCString("");  // a text that takes no writes already reads as empty
  backgroundColour = FVector(1.0f, 1.0f, 1.0f);
  backgroundBrightness = 1.0f;
  lineStyle.outlines = 1;
  lineStyle.creases = 1;
  lineStyle.creaseAngle = 1.0471976f;
  lineStyle.lineWidth = 0;
  lineStyle.mergeCoplanar = 0;
  lineStyle.lineColour = FVector(0.0f, 0.0f, 0.0f);
  lineStyle.lineBrightness = 1.0f;
  lineStyle.transparency = 0.0f;
  htmlPage = 0;
  playerMenu = 0;
  playerLoop = 1;
  playerPlay = 1;
  playerQuality = 10067;
  windowMode = 10071;
  alignH = 10076;
  alignV = 10080;
  DeriveColours();
}

void ExportSettings::Assign(ExportSettings& to, const ExportSettings& from) {
  if (&to == &from) return;
  to.firstFrame = from.firstFrame;
  to.lastFrame = from.lastFrame;
  to.currentFrame = from.currentFrame;
  to.renderStyle = from.renderStyle;
  to.faceMode = from.faceMode;
  to.frameRate = from.frameRate;
  to.width = from.width;
  to.height = from.height;
  // A path that finds no memory keeps its old text; callers that go on to write compare it.
  (void)to.outputPath.Assign(from.outputPath);
  to.backgroundColour = from.backgroundColour;
  to.backgroundBrightness = from.backgroundBrightness;
  to.backgroundProduct = from.backgroundProduct;
  to.backgroundRGBA = from.backgroundRGBA;
  to.lineStyle = from.lineStyle;
  to.htmlPage = from.htmlPage;
  to.playerMenu = from.playerMenu;
  to.playerLoop = from.playerLoop;
  to.playerPlay = from.playerPlay;
  to.playerQuality = from.playerQuality;
  to.windowMode = from.windowMode;
  to.alignH = from.alignH;
  to.alignV = from.alignV;
  to.worker = from.worker;
  to.document = from.document;
  to.movie = from.movie;
  to.converter = from.converter;
}

bool ExportSettings::LoadFromDocument(ExportSettings& s) {
  HostDocumentData* document = HostDocument::Active();
  if (!document) return true;
  bool copied = false;
  const HostContainer data = HostDocument::DataOfKind(document, kHostPluginDataKind, &copied);
  const HostContainer r = data.ReadContainer(kRavelinPluginId);
  // Without memory for these copies the stored record would read as none at all.
  if (!copied || !r.IsAllocated()) return false;
  if (r.ReadInt(kStoredRecordKey, 0) != 1) {
    TakeDocumentRange(document, s);
    return true;
  }

  // The record is read into a scratch copy first, so that a read the host has no memory for
  // leaves every setting as it was. A key the record does not hold, or holds as a value of
  // another type, keeps the value the setting has without a stored record: a record written by
  // hand or by an older version may name only the settings it cares about.
  ExportSettings read;
  if (!read.outputPath.IsAllocated()) return false;
  Assign(read, s);
  TakeDocumentRange(document, read);
  for (const SettingField& field : kSettingFields) {
    if (r.TypeOf(field.key) != StoredType(field.value)) continue;
    switch (field.value) {
      case SettingValue::Int: *field.intIn(read) = r.ReadInt(field.key); break;
      case SettingValue::Bool: *field.intIn(read) = Flag(r.ReadBool(field.key)); break;
      case SettingValue::Real: *field.realIn(read) = static_cast<float>(r.ReadFloat(field.key)); break;
      case SettingValue::Vector: *field.vectorIn(read) = r.ReadFVector(field.key); break;
      case SettingValue::Text: {
        const HostString text = r.ReadText(field.key);
        if (!text.IsAllocated() || !field.textIn(read)->Assign(text)) return false;
        break;
      }
    }
  }
  read.DeriveColours();
  if (!s.outputPath.Assign(read.outputPath)) return false;
  Assign(s, read);
  return true;
}

bool ExportSettings::SaveToDocument(const ExportSettings& s) {
  HostDocumentData* document = HostDocument::Active();
  if (!document) return true;  // nowhere to store: nothing is lost
  bool copied = false;
  HostContainer data = HostDocument::DataOfKind(document, kHostPluginDataKind, &copied);
  HostContainer r;
  ExportSettings& from = const_cast<ExportSettings&>(s);  // the accessors only read here
  // Any write that fails (the host out of memory) leaves the document as it was.
  bool written = copied && r.WriteInt(kStoredRecordKey, 1);
  for (const SettingField& field : kSettingFields) {
    if (!written) break;
    switch (field.value) {
      case SettingValue::Int: written = r.WriteInt(field.key, *field.intIn(from)); break;
      case SettingValue::Bool: written = r.WriteBool(field.key, *field.intIn(from) != 0); break;
      case SettingValue::Real: written = r.WriteFloat(field.key, *field.realIn(from)); break;
      case SettingValue::Vector: written = r.WriteVector(field.key, *field.vectorIn(from)); break;
      case SettingValue::Text: written = r.WriteText(field.key, *field.textIn(from)); break;
    }
  }
  return written && data.WriteContainer(kRavelinPluginId, r) &&
         HostDocument::StoreDataOfKind(document, kHostPluginDataKind, data);
}
