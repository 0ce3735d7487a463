#pragma once
#include <cstdint>
#include <string>

// The export's progress as a whole, for the status bar. The plug-in names the movie frame it is
// making in its status text (a text ending in the frame's number, from 0) and shows the progress
// within that frame as a percentage, starting again for every frame; the host, which knows how
// many frames the range makes, combines the two into one percentage that only grows.
namespace hostapp {

// The movie frames of a range as the export makes them: frame k lies at first / documentFps +
// k / movieFps, for every k whose time does not pass last / documentFps. 0 when a rate is not
// above 0 or the last frame comes before the first.
std::int64_t MovieFramesOfRange(std::int32_t first, std::int32_t last, std::int32_t documentFps,
                                std::int32_t movieFps);

// The movie frame a status text names: its trailing number, or -1.
std::int64_t FrameOfStatusText(const std::string& text);

class ExportProgress {
 public:
  // An export of that many movie frames; 0 when not known, and then nothing is combined.
  explicit ExportProgress(std::int64_t frames = 0) : frames_(frames) {}

  bool Known() const { return frames_ > 0; }
  // Whether a status text has named the export's first frame yet.
  bool Started() const { return Known() && frame_ >= 0; }
  // A status text of the plug-in's; true when it names a movie frame other than the one before,
  // whose own progress then starts at 0.
  bool Text(const std::string& text);
  // The plug-in's percentage within the current frame.
  void FramePercent(int percent);

  // The whole export's percentage: the frames done and the part of the current one, never
  // lower than it was.
  int Percent() const { return percent_; }
  // The line the status bar shows once started: "[ 43%] Ravelin: frame 16 (17 of 37, 62% of
  // this frame)"; `withFramePercent` false leaves out the frame's own percentage.
  std::string Line(const std::string& text, bool withFramePercent) const;

 private:
  void Update();

  std::int64_t frames_ = 0;
  std::int64_t frame_ = -1;  // the movie frame being made, -1 before the first
  int framePercent_ = 0;
  int percent_ = 0;
};

}  // namespace hostapp
