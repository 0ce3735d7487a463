#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "movie/PlacementBook.h"
#include "platform/swfkit/FArray.h"

class HFAnimationFrame;
class HostFilename;

// The movie being exported: its frames with their tags, frame rate, size in twips, and the
// placement book where its shapes file every placement. Write stacks the placements by layer key
// (then by the order in which the ids were first placed, then placement order), numbers the
// depths from 0, and writes the frames with a ShowFrame after each.
//
// A movie that would pass a limit of the format ends before the frame where it happened (see
// PlacementBook), and one whose export stopped in a frame (a cancel, a lack of memory) ends
// before that frame, so every frame written is whole.
class HFAnimation : public HostAllocated {
 public:
  static constexpr std::int32_t kMaxFrames = PlacementBook::kMaxFrames;
  static constexpr std::size_t kMaxPlacements = PlacementBook::kMaxPlacements;

  HFAnimation() = default;
  ~HFAnimation();
  HFAnimation(const HFAnimation&) = delete;
  HFAnimation& operator=(const HFAnimation&) = delete;

  // The frame of that index, made on demand (the table grows to index + 8 frames). Null for a
  // negative index, an index past the format's last frame, or no memory.
  HFAnimationFrame* Frame(std::int32_t index);
  PlacementBook& Placements() { return placements_; }

  // Writes the movie file and empties the movie (no frames, no placements). False when no file
  // was written (the reason is on the console).
  bool Write(const HostFilename& path);

  // Leaves that frame and every later one out of the movie: the export stopped while making it,
  // so it may lack shapes. The frames before it are written as they are.
  void EndBefore(std::int32_t frame) {
    if (frame < stoppedBefore_) stoppedBefore_ = frame < 0 ? 0 : frame;
  }

  // The frames Write will write: frameCount, or fewer when a limit or a stop ended the movie
  // early.
  std::int32_t FramesToWrite() const {
    const std::int32_t end = placements_.EndFrame() < stoppedBefore_ ? placements_.EndFrame() : stoppedBefore_;
    return frameCount < end ? frameCount : end;
  }
  // Whether a limit of the format ended the movie before a frame already made: no frame from
  // there on is written.
  bool IsCut() const { return placements_.EndFrame() < kMaxFrames; }
  // Whether the export stopped while its first frame was made, so Write has nothing to write.
  bool StoppedBeforeFirstFrame() const { return stoppedBefore_ == 0; }

  std::int32_t frameCount = 0;
  std::int32_t rate = 12;
  std::int32_t width = 11000;
  std::int32_t height = 8000;

 private:
  void Release();

  FArray<HFAnimationFrame*> frames_;
  PlacementBook placements_;
  std::int32_t stoppedBefore_ = kMaxFrames;  // the frame EndBefore left out with those after it
};
