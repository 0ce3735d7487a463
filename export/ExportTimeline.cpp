#include "export/ExportTimeline.h"

namespace {

// floor(n / d) and ceil(n / d) for d > 0.
__int128 FloorDiv(__int128 n, __int128 d) { return n / d - ((n % d != 0) && (n < 0) ? 1 : 0); }
__int128 CeilDiv(__int128 n, __int128 d) { return -FloorDiv(-n, d); }

std::int64_t ToCount(__int128 n) {
  return n > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(n);
}

}  // namespace

ExportTimeline::ExportTimeline(const HostTime& documentStart, std::int32_t documentFps,
                               std::int32_t firstFrame, std::int32_t lastFrame,
                               std::int32_t movieFps)
    : documentStart_(documentStart),
      documentFps_(documentFps),
      firstFrame_(firstFrame),
      lastFrame_(lastFrame),
      movieFps_(movieFps) {}

std::int64_t ExportTimeline::PreRollCount() const {
  const std::int64_t steps = StepsBeforeFirstFrame();
  return steps < kMaxPreRollSteps ? steps : kMaxPreRollSteps;
}

std::int64_t ExportTimeline::StepsBeforeFirstFrame() const {
  if (!HasTimeStep()) return 0;
  // The number of steps i with start + i / movieFps < first / documentFps, that is
  // ceil((first / documentFps - start) * movieFps) when the start lies before the first frame.
  const __int128 n0 = documentStart_.Numerator(), d0 = documentStart_.Denominator();
  const __int128 gap = static_cast<__int128>(firstFrame_) * d0 - n0 * documentFps_;
  if (gap <= 0) return 0;
  return ToCount(CeilDiv(gap * movieFps_, d0 * documentFps_));
}

HostTime ExportTimeline::PreRollTime(std::int64_t i) const {
  const std::int64_t skipped = StepsBeforeFirstFrame() - PreRollCount();
  return documentStart_ + HostTime(skipped + i, movieFps_);
}

std::int64_t ExportTimeline::FrameCount() const {
  if (!HasTimeStep() || firstFrame_ > lastFrame_) return 0;
  // k / movieFps <= (last - first) / documentFps.
  const __int128 span = static_cast<__int128>(lastFrame_) - firstFrame_;
  return ToCount(FloorDiv(span * movieFps_, documentFps_) + 1);
}

HostTime ExportTimeline::FrameTime(std::int64_t k) const {
  return HostTime::FromFrame(firstFrame_, documentFps_) + HostTime(k, movieFps_);
}
