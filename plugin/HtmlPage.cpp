#include "plugin/HtmlPage.h"

#include <initializer_list>

#include "export/OutOfMemory.h"
#include "host/HostGeneral.h"
#include "plugin/ExportSettings.h"

const char kPlayerDownloadAddress[] =
    "https://player.ravelin.example/flash2/cabs/swflash.cab#version=4,0,0,0";
const char kPlayerPageAddress[] =
    "https://player.ravelin.example/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash";

namespace {

// Player option values (dialog entries).
constexpr std::int32_t kQualityLow = 10065;
constexpr std::int32_t kQualityAutoLow = 10066;
constexpr std::int32_t kQualityAutoHigh = 10067;
constexpr std::int32_t kQualityHigh = 10068;
constexpr std::int32_t kQualityBest = 10069;
constexpr std::int32_t kWindowOpaque = 10072;
constexpr std::int32_t kWindowTransparent = 10073;
constexpr std::int32_t kAlignLeft = 10075;
constexpr std::int32_t kAlignRight = 10077;
constexpr std::int32_t kAlignTop = 10079;
constexpr std::int32_t kAlignBottom = 10081;

constexpr int kFileWrite = 2;
constexpr int kPageOption = 2;
constexpr int kByteOrder = 1;

// The movie's name comes from a file name, which may hold characters that mean something in
// HTML. They become character references, so a name can never end an attribute or an element
// early; in the unquoted ID attribute blanks, '=' and '`' must be escaped too. Ordinary names
// pass unchanged.
HostString EscapedName(const HostString& name, bool unquotedAttribute) {
  HostString escaped;
  char one[2] = {0, 0};
  for (const char* c = name.CText(); *c; ++c) {
    switch (*c) {
      case '&': escaped.Append("&amp;"); continue;
      case '<': escaped.Append("&lt;"); continue;
      case '>': escaped.Append("&gt;"); continue;
      case '"': escaped.Append("&quot;"); continue;
      case '\'': escaped.Append("&#39;"); continue;
      default: break;
    }
    if (unquotedAttribute) {
      switch (*c) {
        case ' ': escaped.Append("&#32;"); continue;
        case '\t': escaped.Append("&#9;"); continue;
        case '\n': escaped.Append("&#10;"); continue;
        case '\f': escaped.Append("&#12;"); continue;
        case '\r': escaped.Append("&#13;"); continue;
        case '=': escaped.Append("&#61;"); continue;
        case '`': escaped.Append("&#96;"); continue;
        default: break;
      }
    }
    one[0] = *c;
    escaped.Append(one);
  }
  return escaped;
}

// The movie's file name as a relative URL: every byte but the unreserved letters, digits and
// "-._~" is percent-encoded, so '#', '?', '%', blanks or a ':' (which would read as a scheme)
// cannot change what the link names. What is left needs no HTML escaping.
HostString UrlPathOf(const HostString& name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  HostString encoded;
  for (const char* c = name.CText(); *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    const char plain[2] = {*c, 0};
    const char escaped[4] = {'%', kDigits[byte >> 4], kDigits[byte & 0xF], 0};
    encoded.Append(unreserved ? plain : escaped);
  }
  return encoded;
}

const char* QualityValue(std::int32_t quality) {
  switch (quality) {
    case kQualityLow: return "low";
    case kQualityAutoLow: return "autolow";
    case kQualityAutoHigh: return "autohigh";
    case kQualityHigh: return "high";
    case kQualityBest: return "best";
    default: return nullptr;
  }
}

const char* WindowModeValue(std::int32_t mode) {
  switch (mode) {
    case kWindowOpaque: return "opaque";
    case kWindowTransparent: return "transparent";
    default: return nullptr;
  }
}

// "", "L", "R", "T", "B", "LT", "LB", "RT" or "RB".
HostString AlignmentLetters(std::int32_t alignH, std::int32_t alignV) {
  HostString letters;
  if (alignH == kAlignLeft) letters.Append("L");
  if (alignH == kAlignRight) letters.Append("R");
  if (alignV == kAlignTop) letters.Append("T");
  if (alignV == kAlignBottom) letters.Append("B");
  return letters;
}

// The OBJECT parameters and the matching EMBED attributes, each item ending with a blank.
struct PlayerOptions {
  HostString params;
  HostString attributes;

  void Add(const char* name, const char* value) {
    params.Append("<PARAM NAME=");
    params.Append(name);
    params.Append(" VALUE=");
    params.Append(value);
    params.Append("> ");
    attributes.Append(name);
    attributes.Append("=");
    attributes.Append(value);
    attributes.Append(" ");
  }
};

// movieUrl: the movie's name without its suffix, already encoded for a URL.
PlayerOptions OptionsOf(const ExportSettings& s, const HostString& movieUrl) {
  PlayerOptions o;
  HostString movie("\"");
  movie.Append(movieUrl);
  movie.Append(".swf\"");
  o.params.Append("<PARAM NAME=movie VALUE=");
  o.params.Append(movie);
  o.params.Append("> ");
  o.attributes.Append("src=");
  o.attributes.Append(movie);
  o.attributes.Append(" ");
  if (!s.playerMenu) o.Add("menu", "false");
  if (!s.playerLoop) o.Add("loop", "false");
  if (!s.playerPlay) o.Add("play", "false");
  if (const char* quality = QualityValue(s.playerQuality)) o.Add("quality", quality);
  if (const char* mode = WindowModeValue(s.windowMode)) o.Add("wmode", mode);
  const HostString align = AlignmentLetters(s.alignH, s.alignV);
  if (!align.IsEmpty()) o.Add("salign", align.CText());
  return o;
}

// "#RRGGBB" of brightness times colour.
HostString BackgroundColourText(const ExportSettings& s) {
  const float brightness = s.backgroundBrightness;
  HostString text("#");
  text.Append(ByteToHex(ColourByte(brightness * s.backgroundColour.x)));
  text.Append(ByteToHex(ColourByte(brightness * s.backgroundColour.y)));
  text.Append(ByteToHex(ColourByte(brightness * s.backgroundColour.z)));
  return text;
}

// Joins the parts into one line.
HostString Line(std::initializer_list<const char*> parts) {
  HostString line;
  for (const char* part : parts) line.Append(part);
  return line;
}

}  // namespace

HostString ByteToHex(std::int32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const char text[3] = {kDigits[(v >> 4) & 0xF], kDigits[v & 0xF], 0};
  return HostString(text);
}

void WriteTextLine(HostFile& file, const HostString& text, bool lineEnd) {
  const std::int32_t size = text.Length() + 1;
  char* buffer = static_cast<char*>(HostAlloc(static_cast<std::size_t>(size)));
  if (!buffer) {
    SetOutOfMemory();
    return;
  }
  const std::int32_t length = text.GetCString(buffer, size, 1);
  file.WriteBytes(buffer, length);
  HostFree(buffer);
  if (lineEnd) file.WriteBytes("\r\n", 2);
}

bool HtmlPagePath(const HostFilename& moviePath, HostFilename& pagePath) {
  return pagePath.Assign(moviePath) && pagePath.SetSuffix("html");
}

bool WriteHtmlPage(const ExportSettings& settings, const HostFilename& moviePath) {
  if (!settings.htmlPage) return true;
  // A text, line or name that finds no memory would leave a hole in the page: such a page is
  // abandoned, and the old one stays.
  const std::uint32_t memoryEventsBefore = OutOfMemoryEvents();

  HostFilename file = moviePath.FilePart();
  file.ClearSuffix();
  const HostString rawName = file.FileString();
  const HostString name = EscapedName(rawName, false);
  const HostString id = EscapedName(rawName, true);
  HostFilename pagePath;
  if (!HtmlPagePath(moviePath, pagePath)) return false;

  HostFile* page = HostFile::Alloc();
  if (!page) return false;
  // What writing to a file that did not open does is the file service's matter.
  page->Open(pagePath, kFileWrite, kPageOption, kByteOrder, "QZ7C", "QZ71");

  const HostString w = HostString::FromNumber(settings.width);
  const HostString h = HostString::FromNumber(settings.height);
  const HostString colour = BackgroundColourText(settings);
  const PlayerOptions options = OptionsOf(settings, UrlPathOf(rawName));
  const char* n = name.CText();

  const HostString lines[] = {
      Line({"<HTML>"}),
      Line({"<HEAD>"}),
      Line({"<TITLE>", n, "</TITLE>"}),
      Line({"</HEAD>"}),
      Line({"<BODY bgcolor=\"", colour.CText(), "\">"}),
      Line({}),
      Line({"<!--- Ravelin ", n, " begin --->"}),
      Line({"<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\""}),
      Line({" codebase=\"", kPlayerDownloadAddress, "\""}),
      Line({" ID=", id.CText(), " WIDTH=", w.CText(), " HEIGHT=", h.CText(), ">"}),
      options.params,
      Line({"<EMBED ", options.attributes.CText(), " WIDTH=", w.CText(), " HEIGHT=", h.CText()}),
      Line({" TYPE=\"application/x-shockwave-flash\" PLUGINSPAGE=\"", kPlayerPageAddress,
            "\"></EMBED>"}),
      Line({"</OBJECT>"}),
      Line({"<!--- Ravelin ", n, " end --->"}),
      Line({}),
      Line({"</BODY>"}),
      Line({"</HTML>"}),
  };
  for (const HostString& line : lines) WriteTextLine(*page, line, true);

  const bool whole = OutOfMemoryEvents() == memoryEventsBefore;
  const bool written = whole && page->Close();
  HostFile::Free(page);
  return written;
}
