#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "host/HostMemory.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"
#include "host/abi/SceneNumbers.h"

class ConvThread;
class HFAnimation;
class FrameConverter;

// The plug-in id under which the settings are stored in a document's kind-1 data.
constexpr std::int32_t kRavelinPluginId = kHostExporterPluginId;

// Render styles (dialog values).
constexpr std::int32_t kStyleWireFrame = 10037;
constexpr std::int32_t kStyleHiddenLines = 10039;
constexpr std::int32_t kStyleLinesByColour = 10041;
constexpr std::int32_t kStyleFilled = 10043;
constexpr std::int32_t kStyleCartoonQuantized = 10044;
constexpr std::int32_t kStyleCartoonSnappedNormal = 10045;
constexpr std::int32_t kStyleCartoonTwoTone = 10046;

// Whether the value names one of the styles above.
constexpr bool IsRenderStyle(std::int32_t style) {
  return style == kStyleWireFrame || style == kStyleHiddenLines || style == kStyleLinesByColour ||
         style == kStyleFilled || (style >= kStyleCartoonQuantized && style <= kStyleCartoonTwoTone);
}

// Face modes: drop the faces turned away from the eye, or keep them flipped.
constexpr std::int32_t kFaceModeFrontOnly = 10048;
constexpr std::int32_t kFaceModeKeepBack = 10049;

// The line settings: the export's own, or an object's from its line-style tag. Switches are
// held as 32-bit integers 0 or 1.
struct LineStyle {
  std::int32_t outlines = 0;
  std::int32_t creases = 0;
  float creaseAngle = 0.0f;       // radians
  std::int32_t lineWidth = 0;     // pixels
  std::int32_t mergeCoplanar = 0;
  FVector lineColour;
  float lineBrightness = 0.0f;
  FVector lineProduct;            // derived: lineBrightness × lineColour
  float transparency = 0.0f;      // 0 opaque .. 1 invisible
  RGBA lineRGBA;                  // derived: lineProduct bytes, alpha from transparency

  // Recomputes lineProduct and lineRGBA from the colour, brightness and transparency.
  void DeriveColour();
};

// Everything one export needs to know, plus the objects of a running export. Records are never
// copied implicitly: ExportSettings::Assign copies the text of outputPath, so two records never
// share a text handle.
struct ExportSettings : HostAllocated {
  std::int32_t firstFrame = 0;
  std::int32_t lastFrame = 0;
  std::int32_t currentFrame = 0;    // the movie frame being converted; set by the worker
  std::int32_t renderStyle = 0;
  std::int32_t faceMode = 0;
  std::int32_t frameRate = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  HostString outputPath;
  FVector backgroundColour;
  float backgroundBrightness = 0.0f;
  FVector backgroundProduct;        // derived: backgroundBrightness × backgroundColour
  RGBA backgroundRGBA;              // derived: the movie's background colour
  LineStyle lineStyle;
  std::int32_t htmlPage = 0;
  std::int32_t playerMenu = 0;
  std::int32_t playerLoop = 0;
  std::int32_t playerPlay = 0;
  std::int32_t playerQuality = 0;
  std::int32_t windowMode = 0;
  std::int32_t alignH = 0;
  std::int32_t alignV = 0;
  ConvThread* worker = nullptr;
  HostDocumentData* document = nullptr;
  HFAnimation* movie = nullptr;
  FrameConverter* converter = nullptr;

  // A fresh record: empty path, zero values, both colours (0, 0, 0, 255). SetDefaults then gives
  // the values a new dialog starts with.
  ExportSettings() = default;
  ExportSettings(const ExportSettings&) = delete;
  ExportSettings& operator=(const ExportSettings&) = delete;

  void SetDefaults();

  // Recomputes backgroundProduct and backgroundRGBA.
  void DeriveBackgroundColour();
  // Recomputes all four derived colour fields.
  void DeriveColours();

  // Copies every field of source into destination, the path as a text copy.
  static void Assign(ExportSettings& destination, const ExportSettings& source);

  // Reads the record stored in the active document; without a document or a stored record
  // (key 1000 not 1) the settings stay as they are, and so does every setting whose key the
  // record leaves out or holds as a value of another type, except the frame range: an end the
  // record does not give is the document's own (its start or its end frame). False, the settings again as they were,
  // when the host had no memory to read a record that may be stored: the caller must not take
  // the settings it holds for the stored ones then.
  static bool LoadFromDocument(ExportSettings& settings);
  // Stores the record in the active document's kind-1 data under kRavelinPluginId, keeping every
  // other entry there. False when the host had no memory to store it: the document then holds
  // what it held before.
  static bool SaveToDocument(const ExportSettings& settings);
};

// A colour channel 0..1 as a byte: c × 255 truncated toward zero, its low 8 bits.
std::uint8_t ColourByte(float c);
