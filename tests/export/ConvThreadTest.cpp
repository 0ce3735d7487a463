#include "export/ConvThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/ExportTimeline.h"
#include "export/OutOfMemory.h"
#include "host/HostDocument.h"
#include "host/HostResource.h"
#include "movie/HFAnimation.h"
#include "movie/HFAnimationFrame.h"
#include "platform/hostapp/Clock.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/Events.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/StatusBar.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// A worker that watches its own cancel tests: the pre-roll asks after every step and the frame
// loop after every frame, so each call sees the time just animated. The calls before the first
// frame's time are the pre-roll's. It can ask for a cancel or run out of memory there.
class WatchedWorker : public ConvThread {
 public:
  std::vector<HostTime> preRollSeen;
  std::vector<std::int32_t> framesSeen;
  std::vector<HostTime> timesSeen;
  std::int32_t cancelAtFrame = -1;
  std::int32_t outOfMemoryAtFrame = -1;
  std::int32_t idsUsedUpAtFrame = -1;  // as if that frame's shapes found no character id left
  std::int64_t cancelAtPreRollStep = -1;

  bool BreakHook() override {
    const HostTime now = HostDocument::Time(settings.document);
    if (now < HostTime::FromFrame(settings.firstFrame, HostDocument::Fps(settings.document))) {
      preRollSeen.push_back(now);
      // Past the bound the pre-roll would run for hours: stop it so the test can fail.
      if (static_cast<std::int64_t>(preRollSeen.size()) > ExportTimeline::kMaxPreRollSteps) return true;
      return static_cast<std::int64_t>(preRollSeen.size()) - 1 == cancelAtPreRollStep;
    }
    framesSeen.push_back(settings.currentFrame);
    timesSeen.push_back(now);
    if (settings.currentFrame == outOfMemoryAtFrame) SetOutOfMemory();
    if (settings.currentFrame == idsUsedUpAtFrame)
      settings.movie->Placements().NoCharacterIdLeft(idsUsedUpAtFrame);
    return settings.currentFrame == cancelAtFrame;
  }
};

// Frames first to last at documentFps, into a movie of movieFps; the document starts at 0.
struct ExportRange {
  ExportRange(std::int32_t first_, std::int32_t last_, std::int32_t documentFps_,
              std::int32_t movieFps_)
      : first(first_), last(last_), documentFps(documentFps_), movieFps(movieFps_) {}
  std::int32_t first, last, documentFps, movieFps;
};

// The host's resources and a fresh output directory; the clock stands still, so only the frame
// loop asks for a cancel.
class ConvThreadTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    hostapp::SetTestClock(1000);
    ASSERT_TRUE(HostResource::Init(HostFilename(RAVELIN_SOURCE_DIR)));
    dir = FreshTestDirectory("ravelin-worker");
    moviePath = (dir / "film.swf").string();
  }
  void TearDown() override {
    HostResource::Free();
    fs::remove_all(dir);
    HostFixture::TearDown();
  }

  // A worker as the dialog makes it: a copy of settings naming a private document and the
  // worker itself.
  WatchedWorker* MakeWorker(const ExportRange& range, std::int32_t width = 32,
                            std::int32_t height = 24) {
    ExportSettings source;
    source.SetDefaults();
    source.firstFrame = range.first;
    source.lastFrame = range.last;
    source.frameRate = range.movieFps;
    source.width = width;
    source.height = height;
    source.backgroundColour = FVector(1, 0.5f, 0);
    source.DeriveColours();
    EXPECT_TRUE(source.outputPath.SetCString(moviePath.c_str()));
    HostDocumentData* document = hostapp::NewDocument();
    EXPECT_NE(document, nullptr);
    document->fps = range.documentFps;
    source.document = document;
    auto* worker = new WatchedWorker;
    EXPECT_NE(worker, nullptr);
    source.worker = worker;
    worker->CopySettings(source);
    return worker;
  }

  // Starts the worker and waits for its end event; answers how many end events came.
  int RunToEnd(ConvThread& worker) {
    EXPECT_TRUE(worker.Start(1, 1));
    int endEvents = 0;
    for (int waited = 0; waited < 600 && endEvents == 0; ++waited) {
      hostapp::WaitForEvent(100);
      hostapp::DrainEvents([&](const hostapp::SpecialEvent& e) {
        if (e.id == kRavelinPluginId && e.a == 0 && e.b == 0) ++endEvents;
      });
    }
    worker.Wait();
    return endEvents;
  }

  swfread::Movie ReadMovie() const {
    swfread::Movie movie;
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile(moviePath, movie, error)) << error;
    return movie;
  }

  static std::vector<std::string> StatusTexts() {
    std::vector<std::string> texts;
    for (const std::string& entry : hostapp::StatusLog())
      if (entry.rfind("text ", 0) == 0) texts.push_back(entry.substr(5));
    return texts;
  }

  static std::vector<std::string> FrameTexts(int count) {
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) texts.push_back("Ravelin: frame " + std::to_string(k));
    return texts;
  }

  fs::path dir;
  std::string moviePath;
};

TEST_F(ConvThreadTest, ExportsEveryMovieFrameUpToTheLastFrameTime) {
  WatchedWorker* worker = MakeWorker({0, 90, 30, 12});
  ASSERT_EQ(RunToEnd(*worker), 1);

  const swfread::Movie movie = ReadMovie();
  EXPECT_EQ(movie.frameCount, 37);
  EXPECT_EQ(movie.TagsWithCode(swfread::kShowFrame).size(), 37u);
  EXPECT_EQ(movie.rate, 12);
  EXPECT_EQ(movie.frame.xmax, 32 * 20);
  EXPECT_EQ(movie.frame.ymax, 24 * 20);
  const auto frames = movie.Frames();
  ASSERT_EQ(frames[0].size(), 1u);
  EXPECT_EQ(frames[0][0]->code, swfread::kSetBackgroundColor);
  EXPECT_EQ(frames[0][0]->background, (swfread::Color{255, 127, 0, 255}));

  ASSERT_EQ(worker->timesSeen.size(), 37u);
  for (std::int32_t k = 0; k < 37; ++k) {
    EXPECT_EQ(worker->framesSeen[k], k);
    EXPECT_EQ(worker->timesSeen[k], HostTime(k, 12)) << k;
  }
  EXPECT_EQ(worker->timesSeen.back(), HostTime(3));
  delete worker;
}

TEST_F(ConvThreadTest, ThePreRollBringsTheDocumentToTheFirstFrame) {
  ExportRange range{15, 30, 30, 12};
  WatchedWorker* worker = MakeWorker(range);
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_EQ(worker->preRollSeen, (std::vector<HostTime>{HostTime(0), HostTime(1, 12), HostTime(2, 12),
                                                         HostTime(3, 12), HostTime(4, 12), HostTime(5, 12)}));
  ASSERT_FALSE(worker->timesSeen.empty());
  EXPECT_EQ(worker->timesSeen.front(), HostTime(1, 2));
  EXPECT_EQ(worker->timesSeen.back(), HostTime(1));
  EXPECT_EQ(ReadMovie().frameCount, 7);
  delete worker;
}

// A first frame far from the document's start: the pre-roll takes only its last steps, and a
// cancel during it ends the export at once: no frame was made, so no movie is written.
TEST_F(ConvThreadTest, ThePreRollIsBoundedAndCancellable) {
  WatchedWorker* worker = MakeWorker({2000000000, 2000000000, 1, 255});
  ASSERT_EQ(RunToEnd(*worker), 1);
  ASSERT_EQ(worker->preRollSeen.size(), static_cast<std::size_t>(ExportTimeline::kMaxPreRollSteps));
  EXPECT_EQ(worker->preRollSeen.back(), HostTime(2000000000) + HostTime(-1, 255));
  EXPECT_EQ(worker->timesSeen, (std::vector<HostTime>{HostTime(2000000000)}));
  delete worker;
  fs::remove(moviePath);

  worker = MakeWorker({15, 30, 30, 12});
  worker->cancelAtPreRollStep = 2;
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_EQ(worker->preRollSeen.size(), 3u);
  EXPECT_TRUE(worker->framesSeen.empty());
  EXPECT_FALSE(worker->MovieWritten());
  EXPECT_FALSE(fs::exists(moviePath));
  delete worker;
}

// More movie frames than the format counts: refused before any work, not cut silently.
TEST_F(ConvThreadTest, ARangeOfMoreFramesThanAMovieHoldsIsRefused) {
  WatchedWorker* worker = MakeWorker({0, 65535, 1, 1});  // 65536 frames
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_FALSE(fs::exists(moviePath));
  EXPECT_TRUE(worker->framesSeen.empty());
  ASSERT_FALSE(Console().empty());
  EXPECT_EQ(Console().back(),
            "Ravelin: the frame range makes 65536 movie frames, more than the 65535 a movie holds; nothing is exported");
  delete worker;
}

TEST_F(ConvThreadTest, TheStatusBarCountsTheFramesAndIsClearedAtTheEnd) {
  WatchedWorker* worker = MakeWorker({0, 10, 30, 12});
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_EQ(StatusTexts(), FrameTexts(5));
  const std::vector<std::string> log = hostapp::StatusLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "busy 3");
  EXPECT_EQ(log[log.size() - 2], "busy 2");
  EXPECT_EQ(log.back(), "clear");
  EXPECT_EQ(hostapp::BusyState(), 2);
  delete worker;
}

TEST_F(ConvThreadTest, FirstFrameEqualToTheLastConvertsOneFrame) {
  WatchedWorker* worker = MakeWorker({45, 45, 30, 12});
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_EQ(worker->timesSeen, (std::vector<HostTime>{HostTime(3, 2)}));
  EXPECT_EQ(ReadMovie().frameCount, 1);
  delete worker;
}

TEST_F(ConvThreadTest, FirstFrameAfterTheLastWritesOneFrameWithOnlyTheBackground) {
  WatchedWorker* worker = MakeWorker({20, 10, 30, 12});
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_TRUE(worker->framesSeen.empty());
  EXPECT_TRUE(StatusTexts().empty());
  const swfread::Movie movie = ReadMovie();
  EXPECT_EQ(movie.frameCount, 1);
  const auto frames = movie.Frames();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].size(), 1u);
  EXPECT_EQ(frames[0][0]->code, swfread::kSetBackgroundColor);
  delete worker;
}

// The frame in which the export stopped may lack shapes, so the movie ends before it, on the
// last frame made whole, and the worker says so; without such a frame no movie is written.
TEST_F(ConvThreadTest, ACancelRunningOutOfMemoryOrAFullMovieEndsTheMovieBeforeThatFrame) {
  struct Case {
    const char* name;
    std::int32_t cancelAt, outOfMemoryAt, idsUsedUpAt;
    int framesMade, framesWritten;  // 0 written: no movie
    const char* said;  // a console line of the worker's
  };
  // No file stands at the movie's path, so none is said to be left as it was.
  const std::string noMovie = "Ravelin: cancelled before movie frame 0 was made whole; no movie is written to " + moviePath;
  const Case cases[] = {
      {"cancel during frame 4", 4, -1, -1, 5, 4,
       "Ravelin: cancelled in movie frame 4 of 37; the movie ends before that frame, with the last one made whole"},
      {"out of memory in frame 2", -1, 2, -1, 3, 2,
       "Ravelin: out of memory in movie frame 2 of 37; the movie ends before that frame, with the last one made whole"},
      {"cancel during frame 0", 0, -1, -1, 1, 0, noMovie.c_str()},
      {"out of memory in frame 0", -1, 0, -1, 1, 0,
       "Ravelin: out of memory in movie frame 0 of 37; no frame was made whole, so no movie is written"},
      {"no character id left in frame 3", -1, -1, 3, 4, 3,
       "Ravelin: the movie is full in movie frame 3 of 37; the export stops, and the movie ends before that frame"},
  };
  for (const Case& c : cases) {
    hostapp::StatusLogReset();
    ClearConsole();
    WatchedWorker* worker = MakeWorker({0, 90, 30, 12});
    worker->cancelAtFrame = c.cancelAt;
    worker->outOfMemoryAtFrame = c.outOfMemoryAt;
    worker->idsUsedUpAtFrame = c.idsUsedUpAt;
    ASSERT_EQ(RunToEnd(*worker), 1) << c.name;
    EXPECT_EQ(worker->framesSeen.back(), c.framesMade - 1) << c.name;
    EXPECT_EQ(worker->MovieWritten(), c.framesWritten > 0) << c.name;
    if (c.framesWritten > 0) {
      EXPECT_EQ(ReadMovie().frameCount, c.framesWritten) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(moviePath)) << c.name;
    }
    EXPECT_EQ(StatusTexts(), FrameTexts(c.framesMade)) << c.name;
    EXPECT_EQ(hostapp::StatusLog().back(), "clear");
    const std::vector<std::string> console = Console();
    EXPECT_NE(std::find(console.begin(), console.end(), c.said), console.end()) << c.name;
    // A cancel fails nothing: its line is the whole word on a movie that is not written.
    if (c.cancelAt >= 0) {
      for (const std::string& line : console)
        EXPECT_EQ(line.find("was not written"), std::string::npos) << c.name << ": " << line;
    }
    // The document holds no object, so the frames kept draw nothing; once memory ran out the
    // reason could be a wrong one, and nothing is said of it.
    const bool saysNothingDrawn =
        std::find(console.begin(), console.end(),
                  "Ravelin: no frame of the movie draws anything, so it shows only the background: the scene has no "
                  "visible polygon object") != console.end();
    EXPECT_EQ(saysNothingDrawn, c.framesWritten > 0 && c.outOfMemoryAt < 0) << c.name;
    delete worker;
    fs::remove(moviePath);
    ClearOutOfMemory();
  }
}

TEST_F(ConvThreadTest, AnExportStartsWithTheOutOfMemoryFlagCleared) {
  SetOutOfMemory();
  WatchedWorker* worker = MakeWorker({0, 30, 30, 12});
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_EQ(ReadMovie().frameCount, 13);
  delete worker;
}

TEST_F(ConvThreadTest, AnExportThatCannotStartWritesNothingAndStillEnds) {
  struct Case {
    const char* name;
    ExportRange range;
    std::int32_t width, height;
  };
  const Case cases[] = {
      {"the converter cannot size its raster", {0, 30, 30, 12}, 0, 24},
      {"negative size", {0, 30, 30, 12}, -32, 24},
      {"movie frame rate 0", {0, 30, 30, 0}, 32, 24},
      {"negative movie frame rate", {0, 30, 30, -12}, 32, 24},
      {"document frame rate 0", {0, 30, 0, 12}, 32, 24},
  };
  for (const Case& c : cases) {
    hostapp::StatusLogReset();
    const std::int64_t before = hostapp::LiveAllocations();
    WatchedWorker* worker = MakeWorker(c.range, c.width, c.height);
    ASSERT_EQ(RunToEnd(*worker), 1) << c.name;
    EXPECT_FALSE(fs::exists(moviePath)) << c.name;
    EXPECT_TRUE(worker->framesSeen.empty()) << c.name;
    EXPECT_EQ(worker->settings.movie, nullptr);
    EXPECT_EQ(worker->settings.converter, nullptr);
    EXPECT_EQ(worker->settings.document, nullptr);
    EXPECT_EQ(hostapp::StatusLog().back(), "clear") << c.name;
    delete worker;
    EXPECT_EQ(hostapp::LiveAllocations(), before) << c.name;
  }
}

TEST_F(ConvThreadTest, TheWorkerFreesEverythingItMadeAndThePrivateDocument) {
  const std::int64_t before = hostapp::LiveAllocations();
  WatchedWorker* worker = MakeWorker({0, 24, 24, 12});
  ASSERT_EQ(RunToEnd(*worker), 1);
  EXPECT_EQ(worker->settings.movie, nullptr);
  EXPECT_EQ(worker->settings.converter, nullptr);
  EXPECT_EQ(worker->settings.document, nullptr);
  delete worker;
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

// Every allocation of a short export failing in turn: each run ends with its event, leaks
// nothing, and leaves either no movie or one the reader accepts.
TEST_F(ConvThreadTest, AFailedAllocationAnywhereNeverLosesTheEndOrLeaks) {
  const std::int64_t failedRuns = SweepAllocationFailures([&](AllocationStep& step) {
    WatchedWorker* worker = MakeWorker({0, 5, 30, 12}, 8, 6);
    ClearConsole();
    hostapp::StatusLogReset();
    step.Arm();
    ASSERT_EQ(RunToEnd(*worker), 1);
    step.Disarm();
    // No status text loses its prefix or its number.
    for (const std::string& text : StatusTexts()) {
      EXPECT_TRUE(text.rfind("Ravelin: frame ", 0) == 0 && text.size() > 15) << text;
    }
    // A movie that is not written is never silent about it: the last message names the file.
    EXPECT_EQ(worker->MovieWritten(), fs::exists(moviePath));
    if (!worker->MovieWritten()) {
      ASSERT_FALSE(Console().empty());
      EXPECT_NE(Console().back().find(moviePath), std::string::npos) << Console().back();
    }
    delete worker;
    // A movie that was written is the one asked for: its first frame sets the background.
    if (fs::exists(moviePath)) {
      const swfread::Movie movie = ReadMovie();
      const auto frames = movie.Frames();
      ASSERT_FALSE(frames.empty());
      ASSERT_FALSE(frames[0].empty());
      EXPECT_EQ(frames[0][0]->code, swfread::kSetBackgroundColor);
      if (!step.Failed()) {
        EXPECT_EQ(movie.frameCount, 3);
      }
    } else {
      EXPECT_TRUE(step.Failed()) << "the export that ran untouched wrote no movie";
    }
    fs::remove(moviePath);
  }, {.folder = dir.string()});
  EXPECT_GT(failedRuns, 10);  // the export does allocate
}

}  // namespace
