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
  // A first frame far from the document's start would take the pre-roll hours; it takes at
  // most this many steps, the last ones before the first frame, which are the ones whose
  // animation leads into it.
  static constexpr std::int64_t kMaxPreRollSteps = 65535;

  ExportTimeline(const HostTime& documentStart, std::int32_t documentFps, std::int32_t firstFrame,
                 std::int32_t lastFrame, std::int32_t movieFps);

  // False when either rate is 0 or below: there is no time step, and neither the pre-roll nor
  // the frames have any time.
  bool HasTimeStep() const { return documentFps_ > 0 && movieFps_ > 0; }

  // The pre-roll visits documentStart + i / movieFps for i = 0 .. PreRollCount() - 1, every
  // time before the first exported frame; when there are more than kMaxPreRollSteps of them,
  // only the last kMaxPreRollSteps, and PreRollTime(0) is the first of those.
  std::int64_t PreRollCount() const;
  HostTime PreRollTime(std::int64_t i) const;

  // Movie frame k = 0 .. FrameCount() - 1 lies at FrameTime(k); none when the first frame
  // comes after the last.
  std::int64_t FrameCount() const;
  HostTime FrameTime(std::int64_t k) const;

 private:
  // Every step from the document's start to the first frame, without the bound.
  std::int64_t StepsBeforeFirstFrame() const;

  HostTime documentStart_;
  std::int32_t documentFps_;
  std::int32_t firstFrame_;
  std::int32_t lastFrame_;
  std::int32_t movieFps_;
};
