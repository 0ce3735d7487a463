#pragma once
#include <cstdint>

#include "host/HostTime.h"

// When the frames of an export lie. The range's first and last frame count at the document's
// frame rate; the exported frames follow one another at the movie's rate, so movie frame k lies
// at first / documentFps + k / movieFps, for every k whose time does not pass last /
// documentFps. Before the first exported frame the document is brought up to it from its start
// time in steps of one movie frame (the pre-roll). All times are exact fractions.
class ExportTimeline {
 public:
  ExportTimeline(const HostTime& documentStart, std::int32_t documentFps, std::int32_t firstFrame,
                 std::int32_t lastFrame, std::int32_t movieFps);

  // False when either rate is 0 or below: there is no time step, and neither the pre-roll nor
  // the frames have any time.
  bool HasTimeStep() const { return documentFps_ > 0 && movieFps_ > 0; }

  // The pre-roll visits documentStart + i / movieFps for i = 0 .. PreRollCount() - 1, every
  // time before the first exported frame.
  std::int64_t PreRollCount() const;
  HostTime PreRollTime(std::int64_t i) const;

  // Movie frame k = 0 .. FrameCount() - 1 lies at FrameTime(k); none when the first frame
  // comes after the last.
  std::int64_t FrameCount() const;
  HostTime FrameTime(std::int64_t k) const;

 private:
  HostTime documentStart_;
  std::int32_t documentFps_;
  std::int32_t firstFrame_;
  std::int32_t lastFrame_;
  std::int32_t movieFps_;
};
