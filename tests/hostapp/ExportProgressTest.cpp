/*
 * Checks the export progress the host shows. Its frame count for a range must equal the count the
 * export's timeline makes. The whole-export percentage is built from the frame named in status
 * texts and the plug-in's per-frame percentage, and it only grows. Status texts that name no
 * frame, and frames named before any count is known, leave progress unstarted.
 */
#include "platform/hostapp/ExportProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/ExportTimeline.h"

namespace {

using hostapp::ExportProgress;

// The host counts the frames of a range by the rule the export's frame loop follows.
TEST(ExportProgressTest, TheHostCountsAsManyFramesAsTheExportMakes) {
  struct Range {
    std::int32_t first, last, documentFps, movieFps;
  };
  // The ranges include a single frame, a last frame before the first, negative frames, a zero rate
  // on either side and a very high document rate, so both counts must agree on odd input too.
  const Range ranges[] = {{0, 90, 30, 12}, {0, 0, 30, 12},  {15, 30, 30, 12}, {20, 10, 30, 12}, {0, 90, 24, 25},
                          {-5, 7, 1, 255}, {0, 90, 0, 12},  {0, 90, 30, 0},   {0, 1, 100000, 1}, {3, 3, 7, 1}};
  for (const Range& r : ranges) {
    const ExportTimeline timeline(HostTime(0), r.documentFps, r.first, r.last, r.movieFps);
    EXPECT_EQ(hostapp::MovieFramesOfRange(r.first, r.last, r.documentFps, r.movieFps), timeline.FrameCount())
        << r.first << " to " << r.last << " at " << r.documentFps << " into " << r.movieFps;
  }
}

// The plug-in's percentage starts again in every frame; the whole export's only grows, and the line
// names the frame and how many there are.
TEST(ExportProgressTest, ThePercentageOfTheWholeExportOnlyGrows) {
  ExportProgress progress(4);
  EXPECT_FALSE(progress.Started());
  struct Step {
    const char* text;  // a status text, or null for a percentage
    int framePercent;
    int whole;
    const char* line;
  };
  // The whole percentage is (frames done × 100 + this frame's percent) / 4, truncated. Frame 0 at
  // 50% gives 12, and frame 1 at 90% gives 190 / 4 = 47. Frame 1 at 40% afterwards keeps 47, and
  // frame 3 counts as 4 of 4, starting at 75.
  const Step steps[] = {
      {"Ravelin: frame 0", 0, 0, "[  0%] Ravelin: frame 0 (1 of 4, 0% of this frame)"},
      {nullptr, 50, 12, "[ 12%] Ravelin: frame 0 (1 of 4, 50% of this frame)"},
      {nullptr, 100, 25, "[ 25%] Ravelin: frame 0 (1 of 4, 100% of this frame)"},
      {"Ravelin: frame 1", 0, 25, "[ 25%] Ravelin: frame 1 (2 of 4, 0% of this frame)"},
      {nullptr, 3, 25, "[ 25%] Ravelin: frame 1 (2 of 4, 3% of this frame)"},
      {nullptr, 90, 47, "[ 47%] Ravelin: frame 1 (2 of 4, 90% of this frame)"},
      {nullptr, 40, 47, "[ 47%] Ravelin: frame 1 (2 of 4, 40% of this frame)"},  // a stage starting lower
      {"Ravelin: frame 3", 0, 75, "[ 75%] Ravelin: frame 3 (4 of 4, 0% of this frame)"},
      {nullptr, 100, 100, "[100%] Ravelin: frame 3 (4 of 4, 100% of this frame)"},
  };
  std::string text;
  for (const Step& s : steps) {
    if (s.text) {
      text = s.text;
      EXPECT_TRUE(progress.Text(text)) << s.line;
    } else {
      progress.FramePercent(s.framePercent);
    }
    EXPECT_EQ(progress.Percent(), s.whole) << s.line;
    EXPECT_EQ(progress.Line(text, true), s.line);
  }
  EXPECT_FALSE(progress.Text("Ravelin: frame 3"));  // the same frame again
  // With false, the line leaves out the part about this frame's percentage.
  EXPECT_EQ(progress.Line("Ravelin: frame 3", false), "[100%] Ravelin: frame 3 (4 of 4)");
}

TEST(ExportProgressTest, WithoutACountOrAFrameNothingIsCombined) {
  ExportProgress unknown;
  unknown.Text("Ravelin: frame 2");
  EXPECT_FALSE(unknown.Started());
  ExportProgress counted(10);
  EXPECT_FALSE(counted.Text("Ravelin: busy"));
  EXPECT_FALSE(counted.Started());
  counted.FramePercent(50);
  EXPECT_EQ(counted.Percent(), 0);
  const std::pair<const char*, long long> texts[] = {
      {"Ravelin: frame 17", 17}, {"frame", -1}, {"", -1}, {"42", 42}, {"Ravelin: frame 1234567890", -1}};
  for (const auto& [text, frame] : texts) EXPECT_EQ(hostapp::FrameOfStatusText(text), frame) << text;
}

}  // namespace
