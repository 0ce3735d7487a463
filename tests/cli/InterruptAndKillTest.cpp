// Ctrl-C and SIGKILL at every frame of a short export in each style, and SIGKILL at chosen and at
// random moments of the file writes, through the host's testing hooks (RAVELIN_INTERRUPT_AT_FRAME,
// RAVELIN_KILL_AT_FRAME, RAVELIN_KILL_AT_BYTE) and through timed kills. Ctrl-C writes a valid
// movie of the frames made so far; a kill leaves the old movie or the new one whole, never a
// torn one; and the next run leaves no temporary behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 3;

bool Killed(const CommandResult& run) { return run.status == -1 || run.status == 128 + SIGKILL; }

// The shapes on show once frame `frame` of the movie has played, each as its definition without
// its character id, in sorted order: what the frame looks like, whatever ids and depths it took.
std::vector<std::string> ShownShapes(const swfread::Movie& movie, std::size_t frame) {
  std::vector<std::string> shapes;
  for (const swfread::Tag* definition : movie.ShownAfterFrame(frame))
    shapes.emplace_back(definition->body.begin() + 2, definition->body.end());
  std::sort(shapes.begin(), shapes.end());
  return shapes;
}

class InterruptAndKill : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = FreshTestDirectory("ravelin-kill");
    PutDemoScene(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Options(bool html) const {
    return std::string("--style ") + GetParam() + " --first-frame 0 --last-frame " +
           std::to_string(kFrames - 1) + " --fps 30 --width 48 --height 36 --outlines --output movie --overwrite " +
           (html ? "--html" : "--no-html");
  }
  CommandResult Export(const std::string& environment, bool html = false) {
    return RunRavelin(dir_, environment, "scene.json " + Options(html));
  }
  std::set<std::string> Files() const { return FileNamesIn(dir_); }
  // A clean export; the movie (and page) it writes.
  void Clean(bool html, std::string& movie, std::string* page = nullptr) {
    const CommandResult run = Export("", html);
    ASSERT_EQ(run.status, 0) << run.output;
    movie = ReadFileBytes(dir_ / "movie.swf");
    if (page) *page = ReadFileBytes(dir_ / "movie.html");
  }
  // After a kill: the next run writes the clean movie and leaves no temporary.
  void NextRunCleansUp(const std::string& cleanMovie, bool html, const std::string& where) {
    const CommandResult next = Export("", html);
    EXPECT_EQ(next.status, 0) << where << "\n" << next.output;
    std::set<std::string> expected{"scene.json", "movie.swf"};
    if (html) expected.insert("movie.html");
    EXPECT_EQ(Files(), expected) << where << ": a temporary was left behind";
    EXPECT_TRUE(ReadFileBytes(dir_ / "movie.swf") == cleanMovie) << where;
  }

  fs::path dir_;
};

// Ctrl-C lands as frame k starts, so frame k is cut short: the movie holds frames 0 to k - 1, and
// its last frame shows what a clean export's frame k - 1 shows. Before frame 0 was made whole
// there is nothing to keep, and the old movie stays.
TEST_P(InterruptAndKill, CtrlCAtEveryFrameWritesTheFramesMadeWholeSoFar) {
  std::string cleanBytes;
  ASSERT_NO_FATAL_FAILURE(Clean(false, cleanBytes));
  swfread::Movie clean;
  std::string error;
  ASSERT_TRUE(swfread::ReadSwfFile((dir_ / "movie.swf").string(), clean, error)) << error;
  for (int k = 0; k < kFrames; ++k) {
    PutOldFiles(dir_, false);
    const CommandResult run = Export("RAVELIN_INTERRUPT_AT_FRAME=" + std::to_string(k));
    const std::string where = "Ctrl-C at frame " + std::to_string(k) + "\n" + run.output;
    EXPECT_EQ(run.status, 130) << where;
    EXPECT_NE(run.output.find("cancelling"), std::string::npos) << where;
    EXPECT_NE(run.output.find("the export was cancelled"), std::string::npos) << where;
    EXPECT_EQ(Files(), (std::set<std::string>{"scene.json", "movie.swf"})) << where;
    if (k == 0) {
      EXPECT_EQ(ReadFileBytes(dir_ / "movie.swf"), kOldMovie) << where;
      EXPECT_NE(run.output.find((dir_ / "movie.swf").string() + " is left as it was"), std::string::npos) << where;
      // Nothing failed: no line speaks of a movie that could not be written.
      EXPECT_EQ(run.output.find("was not written"), std::string::npos) << where;
      EXPECT_EQ(run.output.find("no movie was written"), std::string::npos) << where;
      continue;
    }
    swfread::Movie movie;
    ASSERT_TRUE(swfread::ReadSwfFile((dir_ / "movie.swf").string(), movie, error)) << where << error;
    ASSERT_EQ(movie.frameCount, k) << where;
    EXPECT_FALSE(ShownShapes(movie, k - 1).empty()) << where;
    EXPECT_EQ(ShownShapes(movie, k - 1), ShownShapes(clean, k - 1)) << where;
  }
}

TEST_P(InterruptAndKill, KillAtEveryFrameKeepsTheOldMovie) {
  std::string cleanMovie;
  ASSERT_NO_FATAL_FAILURE(Clean(false, cleanMovie));
  for (int k = 0; k < kFrames; ++k) {
    PutOldFiles(dir_, false);
    const CommandResult run = Export("RAVELIN_KILL_AT_FRAME=" + std::to_string(k));
    const std::string where = "killed at frame " + std::to_string(k);
    EXPECT_TRUE(Killed(run)) << where << ": status " << run.status << "\n" << run.output;
    EXPECT_EQ(ReadFileBytes(dir_ / "movie.swf"), kOldMovie) << where;
    NextRunCleansUp(cleanMovie, false, where);
  }
}

// Killed after B bytes of the movie and the page: up to the movie's last byte the old movie stays
// (the new one is still a temporary), after it the new movie is in place whole; the page, written
// last, is always killed before it is in place. Chosen bytes at the edges, and random ones.
TEST_P(InterruptAndKill, KillDuringTheWritesLeavesOldOrWholeFiles) {
  std::string cleanMovie, cleanPage;
  ASSERT_NO_FATAL_FAILURE(Clean(true, cleanMovie, &cleanPage));
  const long movie = static_cast<long>(cleanMovie.size()), page = static_cast<long>(cleanPage.size());
  std::set<long> bytes{0, 1, movie / 2, movie - 1, movie, movie + 1, movie + page / 2, movie + page};
  std::random_device seed;
  const unsigned seedValue = seed();
  std::mt19937 random(seedValue);
  std::uniform_int_distribution<long> anywhere(0, movie + page);
  for (int i = 0; i < 4; ++i) bytes.insert(anywhere(random));
  for (long b : bytes) {
    PutOldFiles(dir_, true);
    const CommandResult run = Export("RAVELIN_KILL_AT_BYTE=" + std::to_string(b), true);
    const std::string where = "killed after byte " + std::to_string(b) + " (random seed " +
                              std::to_string(seedValue) + ")";
    EXPECT_TRUE(Killed(run)) << where << ": status " << run.status << "\n" << run.output;
    const std::string movieNow = ReadFileBytes(dir_ / "movie.swf"), pageNow = ReadFileBytes(dir_ / "movie.html");
    EXPECT_TRUE(movieNow == (b <= movie ? kOldMovie : cleanMovie)) << where;
    EXPECT_TRUE(pageNow == kOldPage) << where;  // the last kill comes before the page is in place
    NextRunCleansUp(cleanMovie, true, where);
  }
}

// SIGKILL at random moments of a real export, without the hooks: whatever the moment, the movie is
// the old one or the new one whole.
TEST_P(InterruptAndKill, KillAtRandomMomentsLeavesOldOrWholeMovies) {
  std::string cleanMovie;
  ASSERT_NO_FATAL_FAILURE(Clean(false, cleanMovie));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Export("").status, 0);
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::random_device seed;
  const unsigned seedValue = seed();
  std::mt19937 random(seedValue);
  std::uniform_int_distribution<long> moment(0, length.count());
  const std::string exe = RAVELIN_HOST_EXE, plugin = RAVELIN_PLUGIN_PATH;
  for (int i = 0; i < 4; ++i) {
    PutOldFiles(dir_, false);
    const long after = moment(random);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      if (chdir(dir_.c_str()) != 0) _exit(99);
      execl(exe.c_str(), exe.c_str(), "--plugin", plugin.c_str(), "scene.json", "--style", GetParam(),
            "--first-frame", "0", "--last-frame", std::to_string(kFrames - 1).c_str(), "--fps", "30",
            "--width", "48", "--height", "36", "--outlines", "--output", "movie", "--overwrite", "--no-html",
            static_cast<char*>(nullptr));
      _exit(98);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(after));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string where = "killed after " + std::to_string(after) + " us (random seed " +
                              std::to_string(seedValue) + ")";
    const std::string movieNow = ReadFileBytes(dir_ / "movie.swf");
    EXPECT_TRUE(movieNow == kOldMovie || movieNow == cleanMovie) << where;
    NextRunCleansUp(cleanMovie, false, where);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, InterruptAndKill,
                         ::testing::Values("wire-frame", "hidden-lines", "lines-by-colour", "filled",
                                           "cartoon-quantized", "cartoon-snapped-normals",
                                           "cartoon-two-tone"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
