// Whole exports by the real ravelin binary with the host refusing the N-th allocation, for
// N = 1, 2, 3, ... until an export runs untouched, in every render style with and without the
// HTML page. Each run must end in one of three ways: the movie exactly as a clean export writes
// it and status 0; a valid movie of the frames made so far, status 1 and a message that it may
// be cut short; or the old files untouched, status 1 and a message that memory ran out. No run
// may crash, leak, trip a sanitizer or leave a stray file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"

namespace {

namespace fs = std::filesystem;

// Every N up to here is tried (the export's first allocations: the settings, the timeline, the
// first stacks); past it N triples, so that a sweep over a hundred thousand allocations stays at
// about fifteen runs, each a whole process (and several times slower under the sanitizers).
constexpr long kDenseUpTo = 6;
constexpr long kGiveUpAt = 50'000'000;
const std::string kOldMovie = "an older movie";
const std::string kOldPage = "an older page";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

long NextN(long n) { return n < kDenseUpTo ? n + 1 : 3 * n; }

// One style, with or without the page, in a directory of its own.
class Sweep {
 public:
  Sweep(const std::string& style, bool html) : html_(html) {
    dir_ = fs::path(::testing::TempDir()) /
           ("ravelin-oom-" + std::to_string(::getpid()) + "-" + style + (html ? "-html" : ""));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(RAVELIN_SOURCE_DIR) / "examples" / "demo.json", dir_ / "scene.json");
    // Two frames of the demo (objects in front of each other, a floor under them), small.
    options_ = "--style " + style +
               " --first-frame 0 --last-frame 1 --fps 30 --width 48 --height 36 --outlines --creases"
               " --output movie --overwrite " +
               (html ? "--html" : "--no-html");
    where_ = style + (html ? " with page" : "");
  }
  ~Sweep() { fs::remove_all(dir_); }

  void Run() {
    const CommandResult clean = Export("");
    ASSERT_EQ(clean.status, 0) << where_ << "\n" << clean.output;
    cleanMovie_ = ReadAll(dir_ / "movie.swf");
    if (html_) cleanPage_ = ReadAll(dir_ / "movie.html");
    swfread::Movie movie;
    std::string error;
    ASSERT_TRUE(swfread::ReadSwfFile((dir_ / "movie.swf").string(), movie, error)) << error;
    cleanFrames_ = movie.frameCount;
    ASSERT_EQ(cleanFrames_, 2) << where_;

    bool untouched = false;
    long n = 1;
    for (; !untouched && n < kGiveUpAt; n = NextN(n)) untouched = RunAt(n);
    EXPECT_GT(n, 2) << where_ << ": the first allocation of the export was not refused";
    EXPECT_TRUE(untouched) << where_ << ": no export ran untouched below " << kGiveUpAt;
  }

 private:
  CommandResult Export(const std::string& environment) {
    return RunCommand("cd '" + dir_.string() + "' && " + environment + " '" + RAVELIN_HOST_EXE +
                      "' --plugin '" + RAVELIN_PLUGIN_PATH + "' scene.json " + options_);
  }

  // One run with the n-th allocation refused; true when no allocation was refused.
  bool RunAt(long n) {
    WriteAll(dir_ / "movie.swf", kOldMovie);
    if (html_) WriteAll(dir_ / "movie.html", kOldPage);
    const CommandResult run = Export("RAVELIN_FAIL_ALLOCATION=" + std::to_string(n));
    const std::string at = where_ + ", allocation " + std::to_string(n) + " refused:\n" + run.output;
    const bool refused = run.output.find("the host ran out of memory") != std::string::npos;

    EXPECT_TRUE(run.status == 0 || run.status == 1) << at;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << at;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << at;
    EXPECT_EQ(run.output.find("kept"), std::string::npos) << at;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    std::set<std::string> expected{"scene.json", "movie.swf"};
    if (html_) expected.insert("movie.html");
    EXPECT_EQ(names, expected) << at;

    const std::string movie = ReadAll(dir_ / "movie.swf");
    const std::string page = html_ ? ReadAll(dir_ / "movie.html") : std::string();
    if (run.status == 0) {
      EXPECT_FALSE(refused) << at;
      EXPECT_TRUE(movie == cleanMovie_) << at;
      if (html_) {
        EXPECT_EQ(page, cleanPage_) << at;
      }
    } else if (movie != kOldMovie) {
      // Cut short: a valid movie of at most the frames asked for, and the page only as a whole.
      EXPECT_NE(run.output.find("cut short"), std::string::npos) << at;
      swfread::Movie read;
      std::string error;
      EXPECT_TRUE(swfread::ReadSwfFile((dir_ / "movie.swf").string(), read, error)) << at << error;
      EXPECT_LE(read.frameCount, cleanFrames_) << at;
      if (html_) {
        EXPECT_TRUE(page == kOldPage || page == cleanPage_) << at;
      }
    } else {
      EXPECT_TRUE(refused) << at;
      if (html_) {
        EXPECT_EQ(page, kOldPage) << at;
      }
    }
    if (!refused) {
      EXPECT_EQ(run.status, 0) << at;
    }
    return !refused;
  }

  fs::path dir_;
  std::string options_, where_, cleanMovie_, cleanPage_;
  int cleanFrames_ = 0;
  bool html_;
};

class OutOfMemorySweep : public ::testing::TestWithParam<const char*> {};

TEST_P(OutOfMemorySweep, EveryRefusedAllocationEndsInOneOfThreeWays) {
  // The two sweeps of a style run side by side: each run is a whole process.
  Sweep withPage(GetParam(), true), withoutPage(GetParam(), false);
  std::thread page([&] { withPage.Run(); });
  withoutPage.Run();
  page.join();
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, OutOfMemorySweep,
                         ::testing::Values("wire-frame", "hidden-lines", "lines-by-colour", "filled",
                                           "cartoon-quantized", "cartoon-snapped-normals",
                                           "cartoon-two-tone"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
