// The status line of a real export by the ravelin binary, on a terminal and off one: it shows
// the export's progress as a whole (the movie frame, how many there are, and a percentage that
// only grows) beside the plug-in's own percentage within the frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/RunOnTerminal.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// The demo's stored range, frames 0 to 90 at 15 movie frames a second; small and quick.
constexpr const char* kOptions = "--style cartoon-quantized --width 64 --height 48 --output movie --overwrite";
constexpr int kFrames = 46;

class ProgressDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = FreshTestDirectory("ravelin-progress");
    PutDemoScene(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

// Every redraw of the line: the whole export's percentage never falls, the frame is counted
// against the range's frames, and the last frame ends the export at 100 %.
TEST_F(ProgressDisplay, OnATerminalTheLineShowsTheWholeExportsProgress) {
  const CommandResult run = RunRavelinOnTerminal(dir, std::string("scene.json ") + kOptions);
  ASSERT_EQ(run.status, 0) << run.output;
  int lines = 0, last = -1, lastFrame = -1;
  std::size_t at = 0;
  for (std::size_t next; (next = run.output.find("\r\033[K", at)) != std::string::npos; at = next + 4) {
    const std::size_t end = run.output.find_first_of("\r\n", next + 4);
    const std::string line = run.output.substr(next + 4, end == std::string::npos ? std::string::npos : end - next - 4);
    // "[ 43%] Ravelin: frame 16 (17 of 46, 62% of this frame)", and nothing after it.
    int whole = 0, frame = 0, counted = 0, frames = 0, ofFrame = 0, used = 0;
    if (std::sscanf(line.c_str(), "[%d%%] Ravelin: frame %d (%d of %d, %d%% of this frame)%n", &whole, &frame,
                    &counted, &frames, &ofFrame, &used) != 5 ||
        static_cast<std::size_t>(used) != line.size())
      continue;
    ++lines;
    EXPECT_GE(whole, last) << line;
    EXPECT_GE(frame, lastFrame) << line;
    EXPECT_EQ(counted, frame + 1) << line;
    EXPECT_EQ(frames, kFrames) << line;
    last = whole;
    lastFrame = frame;
  }
  EXPECT_GT(lines, kFrames) << run.output.substr(0, 2000);
  EXPECT_EQ(lastFrame, kFrames - 1);
  EXPECT_EQ(last, 100);
}

// Off a terminal a plain line, at most one a second, with the same whole: the first names the
// first frame of how many.
TEST_F(ProgressDisplay, OffATerminalEachLineCountsTheFramesToo) {
  const CommandResult run = RunRavelin(dir, "", std::string("scene.json ") + kOptions);
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  std::string first;
  for (std::string line; std::getline(lines, line);)
    if (line.find("Ravelin: frame") != std::string::npos && first.empty()) first = line;
  EXPECT_EQ(first, "[  0%] Ravelin: frame 0 (1 of 46)") << run.output;
}

}  // namespace
