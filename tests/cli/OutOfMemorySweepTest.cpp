// Whole exports by the real ravelin binary with the host refusing memory, in every render style
// with and without the HTML page: the N-th allocation refused (RAVELIN_FAIL_ALLOCATION), or every
// one past a byte budget (RAVELIN_ALLOCATION_BUDGET). Each run must end in exactly one of these
// ways:
//   (a) status 0, and the movie (and page) byte for byte as a clean export writes them, at the
//       path asked;
//   (b) status 1, a valid movie of at most the frames asked for in place of the old one, whose
//       last frame shows the scene, and the message that it was cut short;
//   (c) status 1, the old movie and page untouched, and a message that names memory as the cause;
//   or, once the movie is in place, status 1 with the movie whole and the old page kept, and the
//   message that the page was not written.
// No run may crash, leak, trip a sanitizer or leave a stray file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// Sampling. Every N is tried up to kDenseUpTo: the first few hundred allocations are the dialog,
// the settings, the movie's first frames, the renderer's setup and the first object's materials
// and tags, where almost every allocation is a path of its own. Past it the polygon styles make
// about a hundred thousand allocations, mostly the same few stacks growing, so N grows by
// kGrowth each time (some seventy runs to the end). Then the last kTail allocations before the
// untouched run are tried one by one: the movie's and the page's writing and the teardown. The
// page changes only the dialog's first allocations and the tail, so the sweep with the page is
// dense only over the first kDenseWithPage and grows faster. Each run is a whole process; four
// run at once. Unsanitized a style's sweep takes some 25 s of one core's time; under the
// sanitizers a run is four to five times slower, so there the dense range takes every fourth N,
// N grows faster and the tail is shorter, which keeps a style near the same time.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kDenseStride = 4;
constexpr double kGrowth = 1.3;
constexpr long kTail = 8;
#else
constexpr long kDenseStride = 1;
constexpr double kGrowth = 1.12;
constexpr long kTail = 24;
#endif
constexpr long kDenseUpTo = 240;
constexpr long kDenseWithPage = 40;
constexpr double kGrowthWithPage = 1.35;
constexpr long kGiveUpAt = 50'000'000;
// Budgets in bytes above what the plug-in holds when the export starts: from nothing up, each a
// half more than the last, until the export runs untouched.
constexpr double kBudgetGrowth = 1.5;
constexpr int kParallelRuns = 4;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many allocations the host refused, from its last line under the testing hooks; -1 when the
// line is missing.
long Refused(const std::string& output) {
  const std::string mark = "the host refused ";
  const std::size_t at = output.rfind(mark);
  return at == std::string::npos ? -1 : std::stol(output.substr(at + mark.size()));
}

// One style, with or without the page: a clean export, then runs under memory faults, each in a
// directory of its own so that several run at once.
class Sweep {
 public:
  Sweep(const std::string& style, bool html) : html_(html) {
    dir_ = FreshTestDirectory(std::string("ravelin-oom") + (html ? "-html" : ""));
    // Two frames of the demo (objects in front of each other, a floor under them), small.
    options_ = "--style " + style +
               " --first-frame 0 --last-frame 1 --fps 30 --width 48 --height 36 --outlines --creases"
               " --output movie --overwrite " +
               (html ? "--html" : "--no-html");
    where_ = style + (html ? " with page" : "");
  }
  ~Sweep() { fs::remove_all(dir_); }

  bool Clean() {
    const fs::path run = Prepare("clean");
    const CommandResult clean = Export(run, "");
    EXPECT_EQ(clean.status, 0) << where_ << "\n" << clean.output;
    cleanMovie_ = ReadFileBytes(run / "movie.swf");
    if (html_) cleanPage_ = ReadFileBytes(run / "movie.html");
    swfread::Movie movie;
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile((run / "movie.swf").string(), movie, error)) << error;
    cleanFrames_ = movie.frameCount;
    EXPECT_EQ(cleanFrames_, 2) << where_;
    fs::remove_all(run);
    return clean.status == 0 && cleanFrames_ == 2;
  }

  // The refused-allocation sweep: dense, then sparse to the untouched run, then the tail.
  void ByNumber() {
    const long denseUpTo = html_ ? kDenseWithPage : kDenseUpTo;
    const double growth = html_ ? kGrowthWithPage : kGrowth;
    std::vector<long> dense;
    for (long n = 1; n <= denseUpTo; n += kDenseStride) dense.push_back(n);
    RunAll("RAVELIN_FAIL_ALLOCATION", dense);
    std::vector<long> sparse;
    for (long n = static_cast<long>(denseUpTo * growth) + 1; n < kGiveUpAt; n = static_cast<long>(n * growth) + 1)
      sparse.push_back(n);
    long touched = denseUpTo, untouched = 0;
    for (std::size_t i = 0; i < sparse.size() && !untouched; i += kParallelRuns) {
      const std::vector<long> batch(sparse.begin() + static_cast<long>(i),
                                    sparse.begin() + static_cast<long>(std::min(sparse.size(), i + kParallelRuns)));
      const std::vector<long> refused = RunAll("RAVELIN_FAIL_ALLOCATION", batch);
      for (std::size_t k = 0; k < batch.size() && !untouched; ++k) {
        if (refused[k] == 0) untouched = batch[k];
        else touched = batch[k];
      }
    }
    ASSERT_NE(untouched, 0) << where_ << ": no export ran untouched below " << kGiveUpAt;
    // The export's last allocation lies between the two; halve the gap to find it.
    while (untouched - touched > 1) {
      const long mid = touched + (untouched - touched) / 2;
      (RunAll("RAVELIN_FAIL_ALLOCATION", {mid})[0] == 0 ? untouched : touched) = mid;
    }
    std::vector<long> tail;
    for (long n = std::max(denseUpTo + 1, touched - kTail + 1); n <= touched; ++n) tail.push_back(n);
    RunAll("RAVELIN_FAIL_ALLOCATION", tail);
  }

  // The byte-budget sweep: budgets from 0 up until the export runs untouched.
  void ByBudget() {
    std::vector<long> budgets;
    for (double b = 0; b < kGiveUpAt; b = b * kBudgetGrowth + 512) budgets.push_back(static_cast<long>(b));
    for (std::size_t i = 0; i < budgets.size(); i += kParallelRuns) {
      const std::vector<long> batch(budgets.begin() + static_cast<long>(i),
                                    budgets.begin() + static_cast<long>(std::min(budgets.size(), i + kParallelRuns)));
      const std::vector<long> refused = RunAll("RAVELIN_ALLOCATION_BUDGET", batch);
      if (std::find(refused.begin(), refused.end(), 0) != refused.end()) return;
    }
    ADD_FAILURE() << where_ << ": no export ran untouched under a budget below " << kGiveUpAt;
  }

 private:
  fs::path Prepare(const std::string& name) {
    const fs::path run = dir_ / name;
    fs::create_directories(run);
    PutDemoScene(run);
    return run;
  }

  CommandResult Export(const fs::path& run, const std::string& environment) {
    return RunRavelin(run, environment, "scene.json " + options_);
  }

  // Runs the values side by side; answers how many allocations each had refused.
  std::vector<long> RunAll(const std::string& variable, const std::vector<long>& values) {
    std::vector<long> refused(values.size(), -1);
    std::atomic<std::size_t> next{0};
    std::mutex failures;
    auto work = [&] {
      for (std::size_t i; (i = next++) < values.size();) refused[i] = RunAt(variable, values[i], failures);
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < kParallelRuns && static_cast<std::size_t>(t) < values.size(); ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return refused;
  }

  // One run; answers how many allocations the host refused.
  long RunAt(const std::string& variable, long value, std::mutex& failures) {
    const fs::path run = Prepare(variable.substr(8) + "-" + std::to_string(value));
    PutOldFiles(run, html_);
    const CommandResult result = Export(run, variable + "=" + std::to_string(value));
    const std::string outcome = Judge(run, result);
    fs::remove_all(run);
    if (!outcome.empty()) {
      std::lock_guard<std::mutex> lock(failures);
      ADD_FAILURE() << where_ << ", " << variable << "=" << value << ": " << outcome << "\n" << result.output;
    }
    return Refused(result.output);
  }

  // Empty when the run ended in one of the allowed ways, else what was wrong.
  std::string Judge(const fs::path& run, const CommandResult& result) {
    const std::string& out = result.output;
    if (Contains(out, "Sanitizer") || Contains(out, "runtime error")) return "a sanitizer spoke";
    if (Contains(out, " kept ")) return "the plug-in kept memory after it was unloaded";
    if (Refused(out) < 0) return "no account of the refused allocations (a crash?)";
    std::set<std::string> expected{"scene.json", "movie.swf"};
    if (html_) expected.insert("movie.html");
    if (FileNamesIn(run) != expected) return "other files than the movie, the page and the scene are there";

    const std::string movie = ReadFileBytes(run / "movie.swf");
    const std::string page = html_ ? ReadFileBytes(run / "movie.html") : std::string();
    const bool cleanMovie = movie == cleanMovie_, cleanPage = !html_ || page == cleanPage_;
    const bool oldPage = !html_ || page == kOldPage;
    // The host's own count of refusals says nothing of the cause; the lines above it must.
    const std::string said = Lower(out.substr(0, out.rfind("the host refused")));
    if (result.status == 0) {
      if (!cleanMovie || !cleanPage) return "status 0, but the files differ from a clean export's";
      return {};
    }
    if (result.status != 1) return "status " + std::to_string(result.status);
    if (movie == kOldMovie) {
      if (!oldPage) return "no movie was written, but the page was replaced";
      if (!Contains(said, "memory")) return "no movie was written, and no message names memory";
      return {};
    }
    if (cleanMovie && !cleanPage) {
      if (!oldPage) return "the page was replaced by another than a clean export's";
      if (!Contains(said, "html page was not written")) return "the page was kept without a word";
      return {};
    }
    if (!Contains(said, "cut short")) return "status 1 with a new movie, but no word that it was cut short";
    swfread::Movie read;
    std::string error;
    if (!swfread::ReadSwfFile((run / "movie.swf").string(), read, error)) return "the cut movie is not valid: " + error;
    if (read.frameCount > cleanFrames_) return "the cut movie has more frames than asked for";
    // The frame in which memory ran out is left out, so the movie ends on one that shows the scene.
    if (read.frameCount == 0 || read.ShownAfterFrame(read.frameCount - 1u).empty())
      return "the cut movie's last frame shows only the background";
    if (html_ && page != kOldPage && page != cleanPage_) return "the page is neither the old one nor whole";
    return {};
  }

  fs::path dir_;
  std::string options_, where_, cleanMovie_, cleanPage_;
  int cleanFrames_ = 0;
  bool html_;
};

class OutOfMemorySweep : public ::testing::TestWithParam<const char*> {};

TEST_P(OutOfMemorySweep, EveryRefusedAllocationEndsInOneOfThreeWays) {
  for (bool html : {false, true}) {
    Sweep sweep(GetParam(), html);
    if (sweep.Clean()) sweep.ByNumber();
  }
}

TEST_P(OutOfMemorySweep, EveryByteBudgetEndsInOneOfThreeWays) {
  Sweep sweep(GetParam(), false);
  if (sweep.Clean()) sweep.ByBudget();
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
