/*
 * Turns the plug-in's status texts and in-frame percentages into one percentage for the whole
 * export. Text reads the frame number at the end of a status text, and FramePercent clamps the
 * share of the current frame. Both then call Update, which only ever raises percent_. Line formats
 * that state for the status bar.
 */
#include "platform/hostapp/ExportProgress.h"

#include <cctype>
#include <cstdio>

namespace hostapp {

// The rule the export's frame loop follows: k / movieFps <= (last - first) / documentFps.
std::int64_t MovieFramesOfRange(std::int32_t first, std::int32_t last, std::int32_t documentFps,
                                std::int32_t movieFps) {
  if (documentFps <= 0 || movieFps <= 0 || last < first) return 0;
  // The span is widened so that span times movieFps cannot overflow. For example, first 0, last
  // 90, documentFps 30 and movieFps 12 give 90 * 12 / 30 = 36, plus 1, which is 37 frames.
  const __int128 span = static_cast<__int128>(last) - first;
  return static_cast<std::int64_t>(span * movieFps / documentFps + 1);
}

std::int64_t FrameOfStatusText(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  // No trailing digits, or more than 9 of them, gives -1, so stoll never sees an overlong number.
  // "frame 16" gives 16.
  if (start == text.size() || text.size() - start > 9) return -1;
  return std::stoll(text.substr(start));
}

bool ExportProgress::Text(const std::string& text) {
  const std::int64_t frame = FrameOfStatusText(text);
  // A repeat of the current frame returns false and keeps that frame's percentage.
  if (frame < 0 || frame == frame_) return false;
  frame_ = frame;
  framePercent_ = 0;
  Update();
  return true;
}

void ExportProgress::FramePercent(int percent) {
  framePercent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  Update();
}

void ExportProgress::Update() {
  if (!Started()) return;
  // A frame past the count is capped at frames_. With frames 37, frame 16 and framePercent 62, the
  // result is (1600 + 62) / 37 = 44.
  const std::int64_t done = frame_ < frames_ ? frame_ : frames_;
  const std::int64_t whole = (done * 100 + framePercent_) / frames_;
  const int percent = whole > 100 ? 100 : static_cast<int>(whole);
  if (percent > percent_) percent_ = percent;
}

std::string ExportProgress::Line(const std::string& text, bool withFramePercent) const {
  char line[200];
  // frame_ counts from 0, so it is shown from 1. snprintf cuts the line to fit 200 bytes.
  const auto frame = static_cast<long long>(frame_ + 1), frames = static_cast<long long>(frames_);
  if (withFramePercent)
    std::snprintf(line, sizeof line, "[%3d%%] %s (%lld of %lld, %d%% of this frame)", percent_, text.c_str(), frame,
                  frames, framePercent_);
  else
    std::snprintf(line, sizeof line, "[%3d%%] %s (%lld of %lld)", percent_, text.c_str(), frame, frames);
  return line;
}

}  // namespace hostapp
