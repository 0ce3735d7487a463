#pragma once
#include <cstdint>

#include "host/HostFile.h"
#include "host/HostFilename.h"
#include "host/HostString.h"

struct ExportSettings;

// The HTML page written beside a movie: the movie's name as title, the background colour, and
// an OBJECT element with an EMBED element inside it, both carrying the player options of the
// settings. 18 lines with CR LF line ends.

// Where the page sends a browser that lacks the player: the installer and the download page.
extern const char kPlayerDownloadAddress[];
extern const char kPlayerPageAddress[];

// The page's path: the movie path with the suffix "html". False when the host had no memory.
bool HtmlPagePath(const HostFilename& moviePath, HostFilename& pagePath);

// Writes the page as the movie path with the suffix "html" when the settings ask for one
// (htmlPage); nothing otherwise. The page is written whole or not at all: when its text cannot
// be made, its file cannot be allocated or any write fails, an existing page stays as it was
// and the console says which page and why. False when a page was asked for and is not in place.
[[nodiscard]] bool WriteHtmlPage(const ExportSettings& settings, const HostFilename& moviePath);

// Two upper-case hexadecimal digits of the low 8 bits of v, high digit first.
HostString ByteToHex(std::int32_t v);

// What became of a write: done, given up for want of memory, or refused by the file.
enum class WriteOutcome { Written, NoMemory, NotWritten };

// Writes the text as 8-bit characters without a terminating zero, then CR LF when asked. When
// the conversion buffer cannot be allocated the line is left out whole, line end included.
[[nodiscard]] WriteOutcome WriteTextLine(HostFile& file, const HostString& text, bool lineEnd);
