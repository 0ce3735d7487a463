#include "plugin/HtmlPage.h"

#include <cstdio>
#include <initializer_list>
#include <span>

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

// Appends a piece of page text, clearing `whole` when the text could not take it, so that a
// page is never written with a piece missing.
void Put(HostString& text, const char* piece, bool& whole) {
  if (!text.Append(piece)) whole = false;
}

// The movie's name comes from a file name, which may hold characters that mean something in
// HTML. They become character references, so a name can never end an attribute or an element
// early; in the unquoted ID attribute blanks, '=' and '`' must be escaped too. Ordinary names
// pass unchanged.
HostString EscapedName(const HostString& name, bool unquotedAttribute, bool& whole) {
  HostString escaped;
  char one[2] = {0, 0};
  for (const char* c = name.CText(); *c; ++c) {
    switch (*c) {
      case '&': Put(escaped, "&amp;", whole); continue;
      case '<': Put(escaped, "&lt;", whole); continue;
      case '>': Put(escaped, "&gt;", whole); continue;
      case '"': Put(escaped, "&quot;", whole); continue;
      case '\'': Put(escaped, "&#39;", whole); continue;
      default: break;
    }
    if (unquotedAttribute) {
      switch (*c) {
        case ' ': Put(escaped, "&#32;", whole); continue;
        case '\t': Put(escaped, "&#9;", whole); continue;
        case '\n': Put(escaped, "&#10;", whole); continue;
        case '\f': Put(escaped, "&#12;", whole); continue;
        case '\r': Put(escaped, "&#13;", whole); continue;
        case '=': Put(escaped, "&#61;", whole); continue;
        case '`': Put(escaped, "&#96;", whole); continue;
        default: break;
      }
    }
    one[0] = *c;
    Put(escaped, one, whole);
  }
  return escaped;
}

// The movie's file name as a relative URL: every byte but the unreserved letters, digits and
// "-._~" is percent-encoded, so '#', '?', '%', blanks or a ':' (which would read as a scheme)
// cannot change what the link names. What is left needs no HTML escaping.
HostString UrlPathOf(const HostString& name, bool& whole) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  HostString encoded;
  for (const char* c = name.CText(); *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    const char plain[2] = {*c, 0};
    const char escaped[4] = {'%', kDigits[byte >> 4], kDigits[byte & 0xF], 0};
    Put(encoded, unreserved ? plain : escaped, whole);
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
HostString AlignmentLetters(std::int32_t alignH, std::int32_t alignV, bool& whole) {
  HostString letters;
  if (alignH == kAlignLeft) Put(letters, "L", whole);
  if (alignH == kAlignRight) Put(letters, "R", whole);
  if (alignV == kAlignTop) Put(letters, "T", whole);
  if (alignV == kAlignBottom) Put(letters, "B", whole);
  return letters;
}

// The OBJECT parameters and the matching EMBED attributes, each item ending with a blank.
struct PlayerOptions {
  HostString params;
  HostString attributes;
  bool whole = true;   // false when a piece of either could not be stored

  void Add(const char* name, const char* value) {
    for (const char* piece : {"<PARAM NAME=", name, " VALUE=", value, "> "}) Put(params, piece, whole);
    for (const char* piece : {name, "=", value, " "}) Put(attributes, piece, whole);
  }
};

// movieUrl: the movie's name without its suffix, already encoded for a URL.
void AddOptions(const ExportSettings& s, const HostString& movieUrl, PlayerOptions& o) {
  const char* url = movieUrl.CText();
  for (const char* piece : {"<PARAM NAME=movie VALUE=\"", url, ".swf\"> "}) Put(o.params, piece, o.whole);
  for (const char* piece : {"src=\"", url, ".swf\" "}) Put(o.attributes, piece, o.whole);
  if (!s.playerMenu) o.Add("menu", "false");
  if (!s.playerLoop) o.Add("loop", "false");
  if (!s.playerPlay) o.Add("play", "false");
  if (const char* quality = QualityValue(s.playerQuality)) o.Add("quality", quality);
  if (const char* mode = WindowModeValue(s.windowMode)) o.Add("wmode", mode);
  const HostString align = AlignmentLetters(s.alignH, s.alignV, o.whole);
  if (!align.IsEmpty()) o.Add("salign", align.CText());
}

// "#RRGGBB" of brightness times colour.
HostString BackgroundColourText(const ExportSettings& s, bool& whole) {
  const float brightness = s.backgroundBrightness;
  HostString text;
  Put(text, "#", whole);
  for (float channel : {s.backgroundColour.x, s.backgroundColour.y, s.backgroundColour.z}) {
    const HostString hex = ByteToHex(ColourByte(brightness * channel));
    if (hex.Length() != 2) whole = false;   // the digits had no room
    Put(text, hex.CText(), whole);
  }
  return text;
}

// Joins the parts into one line.
HostString Line(std::initializer_list<const char*> parts, bool& whole) {
  HostString line;
  for (const char* part : parts) Put(line, part, whole);
  return line;
}

// The decimal text of a size; a number always has a digit, so an empty text means no memory.
HostString NumberText(std::int32_t value, bool& whole) {
  HostString text = HostString::FromNumber(value);
  if (text.IsEmpty()) whole = false;
  return text;
}

// Names the page (or, when even its path could not be made, the movie beside it) and the cause.
void SayNotWritten(const HostFilename& moviePath, const HostFilename* pagePath, WriteOutcome why) {
  char text[1200];
  const char* cause = why == WriteOutcome::NoMemory ? "there was no memory to make it"
                                                    : "the file could not be written";
  if (pagePath) {
    std::snprintf(text, sizeof text, "Ravelin: the HTML page %s is not written: %s", pagePath->CText(),
                  cause);
  } else {
    std::snprintf(text, sizeof text, "Ravelin: the HTML page beside %s is not written: %s",
                  moviePath.CText(), cause);
  }
  HostConsolePrint(text);
}

}  // namespace

HostString ByteToHex(std::int32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const char text[3] = {kDigits[(v >> 4) & 0xF], kDigits[v & 0xF], 0};
  return HostString(text);
}

WriteOutcome WriteTextLine(HostFile& file, const HostString& text, bool lineEnd) {
  const std::int32_t size = text.Length() + 1;
  char* buffer = static_cast<char*>(HostAlloc(static_cast<std::size_t>(size)));
  if (!buffer) return WriteOutcome::NoMemory;
  const std::int32_t length = text.GetCString(buffer, size, 1);
  const bool written = file.WriteBytes(buffer, length);
  HostFree(buffer);
  if (!written || (lineEnd && !file.WriteBytes("\r\n", 2))) return WriteOutcome::NotWritten;
  return WriteOutcome::Written;
}

bool HtmlPagePath(const HostFilename& moviePath, HostFilename& pagePath) {
  return pagePath.Assign(moviePath) && pagePath.SetSuffix("html");
}

namespace {

// Writes the page's lines into the file at pagePath, line by line.
WriteOutcome WritePageFile(const HostFilename& pagePath, std::span<const HostString> lines) {
  HostFile* page = HostFile::Alloc();
  if (!page) return WriteOutcome::NoMemory;
  WriteOutcome outcome = page->Open(pagePath, kFileWrite, kPageOption, kByteOrder, "QZ7C", "QZ71")
                             ? WriteOutcome::Written
                             : WriteOutcome::NotWritten;
  for (const HostString& line : lines) {
    if (outcome != WriteOutcome::Written) break;
    outcome = WriteTextLine(*page, line, true);
  }
  // Freed without its Close, a page that failed part way leaves the old file as it was.
  if (outcome == WriteOutcome::Written && !page->Close()) outcome = WriteOutcome::NotWritten;
  HostFile::Free(page);
  return outcome;
}

}  // namespace

bool WriteHtmlPage(const ExportSettings& settings, const HostFilename& moviePath) {
  if (!settings.htmlPage) return true;

  HostFilename pagePath;
  if (!HtmlPagePath(moviePath, pagePath)) {
    SayNotWritten(moviePath, nullptr, WriteOutcome::NoMemory);
    return false;
  }

  // Every line is made before the file is opened, and every piece is checked as it is stored
  // (`whole`): a text, line or name that found no memory, for its string or for the string's
  // growth, gives no page rather than a page with a hole, and the old page stays.
  HostFilename file;
  HostString rawName;
  bool whole = moviePath.FilePart(file) && file.ClearSuffix() && file.FileString(rawName);
  const HostString name = EscapedName(rawName, false, whole);
  const HostString id = EscapedName(rawName, true, whole);
  const HostString w = NumberText(settings.width, whole);
  const HostString h = NumberText(settings.height, whole);
  const HostString colour = BackgroundColourText(settings, whole);
  PlayerOptions options;
  AddOptions(settings, UrlPathOf(rawName, whole), options);
  whole = whole && options.whole;
  const char* n = name.CText();

  const HostString lines[] = {
      Line({"<HTML>"}, whole),
      Line({"<HEAD>"}, whole),
      Line({"<TITLE>", n, "</TITLE>"}, whole),
      Line({"</HEAD>"}, whole),
      Line({"<BODY bgcolor=\"", colour.CText(), "\">"}, whole),
      Line({}, whole),
      Line({"<!--- Ravelin ", n, " begin --->"}, whole),
      Line({"<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\""}, whole),
      Line({" codebase=\"", kPlayerDownloadAddress, "\""}, whole),
      Line({" ID=", id.CText(), " WIDTH=", w.CText(), " HEIGHT=", h.CText(), ">"}, whole),
      Line({options.params.CText()}, whole),
      Line({"<EMBED ", options.attributes.CText(), " WIDTH=", w.CText(), " HEIGHT=", h.CText()},
           whole),
      Line({" TYPE=\"application/x-shockwave-flash\" PLUGINSPAGE=\"", kPlayerPageAddress,
            "\"></EMBED>"},
           whole),
      Line({"</OBJECT>"}, whole),
      Line({"<!--- Ravelin ", n, " end --->"}, whole),
      Line({}, whole),
      Line({"</BODY>"}, whole),
      Line({"</HTML>"}, whole),
  };
  if (!whole) {
    SayNotWritten(moviePath, &pagePath, WriteOutcome::NoMemory);
    return false;
  }

  const WriteOutcome outcome = WritePageFile(pagePath, lines);
  if (outcome != WriteOutcome::Written) {
    SayNotWritten(moviePath, &pagePath, outcome);
    return false;
  }
  return true;
}
