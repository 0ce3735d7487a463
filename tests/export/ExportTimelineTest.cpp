/*
 * Checks, from arithmetic alone, the times an export steps through. It covers how many movie
 * frames fit between the first and last document frames, when each falls, the pre-roll steps from
 * the document's start to the first frame, and what zero, negative or extreme rates give.
 */
#include "export/ExportTimeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Seconds(1, 12) is one twelfth of a second, and the cases below read as such fractions.
HostTime Seconds(std::int64_t numerator, std::int64_t denominator = 1) {
  return HostTime(numerator, denominator);
}

TEST(ExportTimelineTest, FramesFollowAtTheMovieRateUpToTheLastFrameTime) {
  struct Case {
    const char* name;
    std::int32_t first, last, documentFps, movieFps;
    std::int64_t frames;
    HostTime firstTime, lastTime;
  };
  // In the first case the last frame lies at 90 / 30 = 3 s, so movie frames at k/12 for k = 0 to
  // 36 give 37. In the third, 10 / 30 = 4/12, so five frames end on it. In the fourth, steps of
  // 1/50 s give 6/50, 7/50 and 8/50.
  const Case cases[] = {
      {"0 to 90 at 30 into 12", 0, 90, 30, 12, 37, Seconds(0), Seconds(3)},
      {"one frame", 20, 20, 30, 12, 1, Seconds(2, 3), Seconds(2, 3)},
      {"last frame between two movie frames", 0, 10, 30, 12, 5, Seconds(0), Seconds(1, 3)},
      {"movie faster than the document", 3, 4, 25, 50, 3, Seconds(3, 25), Seconds(4, 25)},
      {"negative frames", -30, 0, 30, 1, 2, Seconds(-1), Seconds(0)},
  };
  for (const Case& c : cases) {
    const ExportTimeline timeline(Seconds(0), c.documentFps, c.first, c.last, c.movieFps);
    ASSERT_EQ(timeline.FrameCount(), c.frames) << c.name;
    EXPECT_EQ(timeline.FrameTime(0), c.firstTime) << c.name;
    EXPECT_EQ(timeline.FrameTime(c.frames - 1), c.lastTime) << c.name;
    // The time one past the count lies beyond the last document frame, so the count is the most
    // that fit.
    EXPECT_GT(timeline.FrameTime(c.frames), HostTime::FromFrame(c.last, c.documentFps)) << c.name;
  }
}

TEST(ExportTimelineTest, AFirstFrameAfterTheLastGivesNoFrames) {
  EXPECT_EQ(ExportTimeline(Seconds(0), 30, 10, 9, 12).FrameCount(), 0);
}

TEST(ExportTimelineTest, ThePreRollStepsFromTheDocumentStartToTheFirstFrame) {
  struct Case {
    const char* name;
    HostTime documentStart;
    std::int32_t first, documentFps, movieFps;
    std::vector<HostTime> times;
  };
  // In the first case the first frame lies at 15 / 30 = 1/2 s, and the step 6/12 lands on it, so
  // it belongs to the frames. From a start of 1/3 s in tenths, the next step, 16/30, passes 1/2.
  const Case cases[] = {
      {"start 0, first frame 15 at 30, movie 12", Seconds(0), 15, 30, 12,
       {Seconds(0), Seconds(1, 12), Seconds(2, 12), Seconds(3, 12), Seconds(4, 12),
        Seconds(5, 12)}},
      {"a step landing on the first frame is not pre-roll", Seconds(0), 30, 30, 4,
       {Seconds(0), Seconds(1, 4), Seconds(2, 4), Seconds(3, 4)}},
      {"a fractional start", Seconds(1, 3), 15, 30, 10, {Seconds(1, 3), Seconds(13, 30)}},
      {"start at the first frame", Seconds(1, 2), 15, 30, 12, {}},
      {"start after the first frame", Seconds(2), 15, 30, 12, {}},
  };
  for (const Case& c : cases) {
    const ExportTimeline timeline(c.documentStart, c.documentFps, c.first, c.first + 10,
                                  c.movieFps);
    std::vector<HostTime> times;
    for (std::int64_t i = 0; i < timeline.PreRollCount(); ++i) times.push_back(timeline.PreRollTime(i));
    EXPECT_EQ(times, c.times) << c.name;
  }
  // After the pre-roll, frame 0 of the first case lies at half a second.
  EXPECT_EQ(ExportTimeline(Seconds(0), 30, 15, 20, 12).FrameTime(0), Seconds(1, 2));
}

TEST(ExportTimelineTest, RatesOfZeroOrBelowGiveNoTimeStepAndNoTimes) {
  const std::int32_t rates[][2] = {{0, 12}, {30, 0}, {-30, 12}, {30, -12}};
  for (const auto& r : rates) {
    const ExportTimeline timeline(Seconds(-5), r[0], 10, 90, r[1]);
    EXPECT_FALSE(timeline.HasTimeStep()) << r[0] << " " << r[1];
    EXPECT_EQ(timeline.PreRollCount(), 0);
    EXPECT_EQ(timeline.FrameCount(), 0);
  }
  EXPECT_TRUE(ExportTimeline(Seconds(0), 1, 0, 0, 1).HasTimeStep());
}

// 2^32 − 1 seconds at 2^31 − 1 frames a second gives a count just under the 64-bit maximum,
// reached only by an exact 64-bit product.
TEST(ExportTimelineTest, TheWholeFrameRangeAtTheHighestRatesIsCountedExactly) {
  const ExportTimeline timeline(Seconds(0), 1, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(timeline.FrameCount(), (static_cast<std::int64_t>(UINT32_MAX)) * INT32_MAX + 1);
}

}  // namespace
