#pragma once
#include <cstdint>

#include "platform/swfkit/FSWFStream.h"
#include "platform/swfkit/FTagList.h"

class HostFilename;

// The tags of a whole movie in file order, and the movie file they make: the "FWS" header of
// format version 4 (file length, frame RECT with 17-bit fields, 8.8 frame rate, frame count),
// the tags, and the End tag.
//
// The header fields have limits of the format: a frame rate outside 1..255 and a size outside
// 0..65535 twips are clamped with a console message; more than 65535 frames, or a tag that lost
// bytes to a failed allocation, refuse the file with a message, since it would be corrupt.
class FTagSequence : public HostAllocated {
 public:
  static constexpr std::int32_t kMaxFrames = 0xFFFF;

  // Takes the tag (see FTagList::Add).
  bool Add(FTag* tag) { return tags_.Add(tag); }
  FTagList& Tags() { return tags_; }

  // The whole file into `out`; false (with a console message) when it cannot be made.
  bool BuildMovie(FSWFStream& out, std::int32_t width, std::int32_t height, std::int32_t rate) const;

  // Builds the file and writes it through the host's file service in one write (type "SWFL",
  // creator "SWF2"). After a written file the character ids start again at 1.
  bool WriteMovieFile(const HostFilename& path, std::int32_t width, std::int32_t height,
                      std::int32_t rate) const;

 private:
  FTagList tags_;
};
