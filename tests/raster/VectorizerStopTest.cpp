/*
 * Runs the raster vectorizer's stages on a worker thread whose cancel test is scripted, to check
 * what a stopped stage returns and which shapes it keeps. RunAsWorker links the worker's settings
 * to both the worker and the fixture's converter, so a stage asking whether to stop reaches
 * StageWorker::BreakHook. It unhooks them again before the worker is deleted.
 */
#include <gtest/gtest.h>

#include <functional>

#include "export/ConvThread.h"
#include "raster/RasterVectorizer.h"
#include "tests/raster/RasterFixture.h"

namespace {

// Runs a stage on a host thread of its own as the export's worker, and answers the stage's
// cancel tests as `stopWhen` says.
class StageWorker : public ConvThread {
 public:
  std::function<bool()> stopWhen;
  std::function<std::int32_t()> stage;
  std::int32_t result = -1;
  bool BreakHook() override { return stopWhen(); }
  void Run() override { result = stage(); }
};

class VectorizerStopTest : public RasterFixture {
 protected:
  std::int32_t RunAsWorker(std::function<bool()> stopWhen, std::function<std::int32_t()> stage) {
    auto* worker = new StageWorker;
    EXPECT_NE(worker, nullptr);
    if (!worker) return -1;
    worker->stopWhen = std::move(stopWhen);
    worker->stage = std::move(stage);
    // The settings point back at the worker and the converter at the settings; that chain is how
    // the stage's cancel test reaches BreakHook.
    worker->settings.worker = worker;
    Converter().settings = &worker->settings;
    EXPECT_TRUE(worker->Start(1, 1));
    worker->Wait();
    const std::int32_t result = worker->result;
    // The settings live inside the worker, so the converter is unhooked before the delete and
    // keeps no pointer into freed memory.
    Converter().settings = nullptr;
    delete worker;
    return result;
  }
};

TEST_F(VectorizerStopTest, FillRegionsStopAtTheNextRowKeepingFinishedShapes) {
  Paint({"aaaa", "bbbb", "cccc", "dddd"});
  // stopWhen reads the same shapes the stage fills, so it turns true once two shapes are in; the
  // stage then ends with 0.
  const std::int32_t result = RunAsWorker([&] { return shapes.count >= 2; }, [&] {
    return RasterVectorizer::VectorizeFillRegions(Converter(), shapes, 42, 56);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shapes.count, 2);  // rows 0 and 1; the stop came before row 2
}

TEST_F(VectorizerStopTest, OutlinesStoppedAddNothing) {
  Paint({"aaaa", "bbbb", "cccc", "dddd"});
  // Run once without a stop first, to show the image does give outlines, so the empty result below
  // comes from the stop alone.
  ASSERT_EQ(RasterVectorizer::VectorizeOutlines(Converter(), shapes, 84, 100), 1);
  ASSERT_GT(shapes.count, 0);
  DeleteShapes();

  std::int32_t rowsSeen = 0;
  // The first two cancel tests answer false, the third true.
  const std::int32_t result = RunAsWorker([&] { return ++rowsSeen > 2; }, [&] {
    return RasterVectorizer::VectorizeOutlines(Converter(), shapes, 84, 100);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shapes.count, 0);
}

}  // namespace
