#include "plugin/ExportSettings.h"

#include <cmath>

#include "host/HostContainer.h"
#include "host/HostDocument.h"

namespace {

// Document keys of the stored record.
constexpr std::int32_t kKeyStored = 1000;
constexpr std::int32_t kKeyFirstFrame = 1001;
constexpr std::int32_t kKeyLastFrame = 1002;
constexpr std::int32_t kKeyRenderStyle = 1003;
constexpr std::int32_t kKeyFaceMode = 1004;
constexpr std::int32_t kKeyFrameRate = 1005;
constexpr std::int32_t kKeyWidth = 1006;
constexpr std::int32_t kKeyHeight = 1007;
constexpr std::int32_t kKeyOutputPath = 1008;
constexpr std::int32_t kKeyBackgroundColour = 1009;
constexpr std::int32_t kKeyBackgroundBrightness = 1010;
constexpr std::int32_t kKeyOutlines = 1011;
constexpr std::int32_t kKeyCreases = 1012;
constexpr std::int32_t kKeyCreaseAngle = 1013;
constexpr std::int32_t kKeyLineWidth = 1014;
constexpr std::int32_t kKeyMergeCoplanar = 1015;
constexpr std::int32_t kKeyLineColour = 1016;
constexpr std::int32_t kKeyLineBrightness = 1017;
constexpr std::int32_t kKeyTransparency = 1018;
constexpr std::int32_t kKeyHtmlPage = 1020;
constexpr std::int32_t kKeyPlayerMenu = 1021;
constexpr std::int32_t kKeyPlayerLoop = 1022;
constexpr std::int32_t kKeyPlayerPlay = 1023;
constexpr std::int32_t kKeyPlayerQuality = 1024;
constexpr std::int32_t kKeyWindowMode = 1025;
constexpr std::int32_t kKeyAlignH = 1026;
constexpr std::int32_t kKeyAlignV = 1027;

FVector Times(float s, const FVector& v) { return FVector(s * v.x, s * v.y, s * v.z); }

std::int32_t Flag(bool b) { return b ? 1 : 0; }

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
  outputPath.SetCString("");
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
  to.outputPath.Assign(from.outputPath);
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

void ExportSettings::LoadFromDocument(ExportSettings& s) {
  HostDocumentData* document = HostDocument::Active();
  if (!document) return;
  const HostContainer data = HostDocument::DataOfKind(document, kHostPluginDataKind);
  const HostContainer r = data.ReadContainer(kRavelinPluginId);
  if (r.ReadInt(kKeyStored, 0) != 1) return;
  s.firstFrame = r.ReadInt(kKeyFirstFrame);
  s.lastFrame = r.ReadInt(kKeyLastFrame);
  s.renderStyle = r.ReadInt(kKeyRenderStyle);
  s.faceMode = r.ReadInt(kKeyFaceMode);
  s.frameRate = r.ReadInt(kKeyFrameRate);
  s.width = r.ReadInt(kKeyWidth);
  s.height = r.ReadInt(kKeyHeight);
  s.outputPath.Assign(r.ReadText(kKeyOutputPath));
  s.backgroundColour = r.ReadFVector(kKeyBackgroundColour);
  s.backgroundBrightness = static_cast<float>(r.ReadFloat(kKeyBackgroundBrightness));
  LineStyle& line = s.lineStyle;
  line.outlines = Flag(r.ReadBool(kKeyOutlines));
  line.creases = Flag(r.ReadBool(kKeyCreases));
  line.creaseAngle = static_cast<float>(r.ReadFloat(kKeyCreaseAngle));
  line.lineWidth = r.ReadInt(kKeyLineWidth);
  line.mergeCoplanar = Flag(r.ReadBool(kKeyMergeCoplanar));
  line.lineColour = r.ReadFVector(kKeyLineColour);
  line.lineBrightness = static_cast<float>(r.ReadFloat(kKeyLineBrightness));
  line.transparency = static_cast<float>(r.ReadFloat(kKeyTransparency));
  s.htmlPage = Flag(r.ReadBool(kKeyHtmlPage));
  s.playerMenu = Flag(r.ReadBool(kKeyPlayerMenu));
  s.playerLoop = Flag(r.ReadBool(kKeyPlayerLoop));
  s.playerPlay = Flag(r.ReadBool(kKeyPlayerPlay));
  s.playerQuality = r.ReadInt(kKeyPlayerQuality);
  s.windowMode = r.ReadInt(kKeyWindowMode);
  s.alignH = r.ReadInt(kKeyAlignH);
  s.alignV = r.ReadInt(kKeyAlignV);
  s.DeriveColours();
}

void ExportSettings::SaveToDocument(const ExportSettings& s) {
  HostDocumentData* document = HostDocument::Active();
  if (!document) return;
  bool copied = false;
  HostContainer data = HostDocument::DataOfKind(document, kHostPluginDataKind, &copied);
  const LineStyle& line = s.lineStyle;
  HostContainer r;
  // Any write that fails (the host out of memory) leaves the document as it was.
  const bool written =
      copied && r.WriteInt(kKeyStored, 1) && r.WriteInt(kKeyFirstFrame, s.firstFrame) &&
      r.WriteInt(kKeyLastFrame, s.lastFrame) && r.WriteInt(kKeyRenderStyle, s.renderStyle) &&
      r.WriteInt(kKeyFaceMode, s.faceMode) && r.WriteInt(kKeyFrameRate, s.frameRate) &&
      r.WriteInt(kKeyWidth, s.width) && r.WriteInt(kKeyHeight, s.height) &&
      r.WriteText(kKeyOutputPath, s.outputPath) && r.WriteVector(kKeyBackgroundColour, s.backgroundColour) &&
      r.WriteFloat(kKeyBackgroundBrightness, s.backgroundBrightness) &&
      r.WriteBool(kKeyOutlines, line.outlines != 0) && r.WriteBool(kKeyCreases, line.creases != 0) &&
      r.WriteFloat(kKeyCreaseAngle, line.creaseAngle) && r.WriteInt(kKeyLineWidth, line.lineWidth) &&
      r.WriteBool(kKeyMergeCoplanar, line.mergeCoplanar != 0) && r.WriteVector(kKeyLineColour, line.lineColour) &&
      r.WriteFloat(kKeyLineBrightness, line.lineBrightness) && r.WriteFloat(kKeyTransparency, line.transparency) &&
      r.WriteBool(kKeyHtmlPage, s.htmlPage != 0) && r.WriteBool(kKeyPlayerMenu, s.playerMenu != 0) &&
      r.WriteBool(kKeyPlayerLoop, s.playerLoop != 0) && r.WriteBool(kKeyPlayerPlay, s.playerPlay != 0) &&
      r.WriteInt(kKeyPlayerQuality, s.playerQuality) && r.WriteInt(kKeyWindowMode, s.windowMode) &&
      r.WriteInt(kKeyAlignH, s.alignH) && r.WriteInt(kKeyAlignV, s.alignV) &&
      data.WriteContainer(kRavelinPluginId, r);
  if (written) HostDocument::StoreDataOfKind(document, kHostPluginDataKind, data);
}
