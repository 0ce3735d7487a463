/*
 * Turns the owned tags into a complete movie file in memory and writes it through the host file
 * service. BuildMovie refuses incomplete tags or too many frames, and clamps header fields with a
 * console message. It writes the header with a zero length, appends each tag and an End tag, and
 * then patches in the real length. WriteMovieFile restarts the character ids only after the host
 * has closed the file.
 */
#include "platform/swfkit/FTagSequence.h"

#include <cstdio>

#include "host/HostFile.h"
#include "host/HostFilename.h"
#include "host/HostGeneral.h"
#include "platform/swfkit/FDT.h"
#include "platform/swfkit/FRect.h"

namespace {

void Report(const char* text) {
  char line[200];
  std::snprintf(line, sizeof line, "SWF movie: %s", text);
  HostConsolePrint(line);
}

// A width of 70000 twips becomes 65535, and the message names both values and the range.
std::int32_t ClampReported(std::int32_t value, std::int32_t low, std::int32_t high, const char* what) {
  if (value >= low && value <= high) return value;
  const std::int32_t fitted = value < low ? low : high;
  char text[160];
  std::snprintf(text, sizeof text, "%s %d written as %d (the format holds %d to %d)", what, value,
                fitted, low, high);
  Report(text);
  return fitted;
}

}  // namespace

bool FTagSequence::BuildMovie(FSWFStream& out, std::int32_t width, std::int32_t height,
                              std::int32_t rate) const {
  std::size_t frames = 0;
  for (std::size_t i = 0; i < tags_.Count(); ++i) {
    const FTag* tag = tags_.At(i);
    if (!tag->IsComplete()) {
      Report("a tag is incomplete (no memory while it was made); nothing written");
      return false;
    }
    if (tag->Code() == kTagShowFrame) ++frames;
  }
  // The frame count is a 16-bit header field.
  if (frames > static_cast<std::size_t>(kMaxFrames)) {
    Report("more than 65535 frames; nothing written");
    return false;
  }
  const FRect frame{0, ClampReported(width, 0, 0xFFFF, "width in twips"), 0,
                    ClampReported(height, 0, 0xFFFF, "height in twips")};
  rate = ClampReported(rate, 1, 255, "frame rate");

  out.Rewind();
  const std::uint8_t signature[4] = {'F', 'W', 'S', 4};
  out.WriteBytes(signature, 4);
  out.WriteDWord(0);  // the file length, known at the end
  // Each RECT field takes at least 17 bits, even for small sizes.
  frame.Write(out, 17);
  // The fraction byte comes first because the 8.8 value is little-endian.
  out.WriteByte(0);  // frame rate, 8.8: no fraction
  out.WriteByte(static_cast<std::uint8_t>(rate));
  out.WriteWord(static_cast<std::uint16_t>(frames));
  FSWFStream scratch;
  bool whole = true;
  // Stops at the first tag whose body lost bytes.
  for (std::size_t i = 0; i < tags_.Count() && whole; ++i) whole = tags_.At(i)->Write(out, scratch);
  out.WriteWord(kTagEnd << 6);
  if (!whole || out.Failed()) {
    Report("not enough memory to build the file; nothing written");
    return false;
  }
  // Offset 4 is the length placeholder after the four signature bytes; the length counts the whole
  // file.
  out.PatchDWord(4, static_cast<std::uint32_t>(out.Size()));
  return true;
}

bool FTagSequence::WriteMovieFile(const HostFilename& path, std::int32_t width, std::int32_t height,
                                  std::int32_t rate) const {
  FSWFStream bytes;
  if (!BuildMovie(bytes, width, height, rate)) return false;
  HostFile* file = HostFile::Alloc();
  if (!file) {
    Report("no memory for a host file; nothing written");
    return false;
  }
  // Only a successful Close replaces the target; an abandoned file leaves the old one in place.
  const bool written = file->Open(path, 2, 1, 1, "SWFL", "SWF2") &&
                       file->WriteBytes(bytes.Data(), static_cast<std::int64_t>(bytes.Size())) &&
                       file->Close();
  HostFile::Free(file);
  // A file the host could not write is the caller's to name and the host's to explain: a line
  // here would only say it a second time.
  if (!written) return false;
  // This runs only after a successful close, so a failed write leaves the id counter running.
  FDT::RestartCharacterIds();
  return true;
}
