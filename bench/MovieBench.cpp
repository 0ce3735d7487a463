#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/HostFilename.h"
#include "host/HostServices.h"
#include "movie/HFAnimation.h"
#include "movie/HFAnimationFrame.h"
#include "movie/HFPolygon.h"
#include "platform/hostapp/Console.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/ServiceTable.h"
#include "platform/swfkit/FDT.h"

// The movie side of an export: every frame takes the previous frame's shapes off and adds new
// ones (closed polygons of a given number of edges spread over a 320 x 240 picture), then the
// movie is ordered and written to a file. Timed: the additions, removals and Write; not timed:
// making and deleting the shapes.
//
// Arguments: frames, shapes per frame, edges per shape. 1000 x 200 shapes are 200 000
// definitions, more than the format's 65 535 character ids, so that movie is cut after frame
// 326 (the "frames" counter); 320 frames is the largest such movie the format holds whole.
//
// Counters: file bytes, frames written, bytes per second of file written, shape_bytes (what the
// shapes themselves hold) and movie_peak_bytes, the most the host allocator held at once beyond
// them while the movie was built and written (found once, by bisecting the allocator's budget).
namespace {

void UseHost() {
  (void)HostInitServiceTable(&hostapp::ServiceTable());  // refuses only a null table
  hostapp::ConsoleStartCapture();  // the limit message would flood the output
}

std::vector<HFPolygon*> MakeShapes(int count, int edges, int frame) {
  std::vector<HFPolygon*> shapes;
  std::vector<IntPoint> points(static_cast<std::size_t>(edges) + 1);
  for (int s = 0; s < count; ++s) {
    const double cx = 200 + (s * 37 % 280) * 20.0, cy = 200 + (s * 53 % 200) * 20.0;
    for (int e = 0; e < edges; ++e) {
      const double a = 6.283185307179586 * e / edges + 0.01 * frame;
      const double r = 300 + 150 * ((e * 7 + s) % 3);
      points[static_cast<std::size_t>(e)] = IntPoint{static_cast<std::int32_t>(cx + r * std::cos(a)),
                                                     static_cast<std::int32_t>(cy + r * std::sin(a))};
    }
    points[static_cast<std::size_t>(edges)] = points[0];
    auto* shape = new HFPolygon(points.data(), edges + 1);
    shape->layerKey = static_cast<std::uint16_t>(2 + s % 4);
    shape->SetFillColor(RGBA{static_cast<std::uint8_t>(s), 128, static_cast<std::uint8_t>(frame), 255});
    shapes.push_back(shape);
  }
  return shapes;
}

struct Run {
  bool written = false;
  std::uintmax_t bytes = 0;
  int frames = 0;
};

Run BuildAndWrite(const std::vector<std::vector<HFPolygon*>>& frames, const std::string& path) {
  FDT::RestartCharacterIds();
  Run run;
  {
    HFAnimation movie;
    movie.width = 6400;
    movie.height = 4800;
    if (HFAnimationFrame* first = movie.Frame(0)) first->SetBackgroundColor(255, 255, 255);
    for (std::size_t k = 0; k < frames.size(); ++k) {
      HFAnimationFrame* frame = movie.Frame(static_cast<std::int32_t>(k));
      if (!frame) continue;  // no memory (while the peak is sought)
      if (k > 0)
        for (HFPolygon* shape : frames[k - 1]) frame->RemoveObject(shape);
      for (HFPolygon* shape : frames[k]) frame->AddObject(shape);
    }
    run.frames = movie.FramesToWrite();
    run.written = movie.Write(HostFilename(path.c_str()));
  }
  if (run.written) run.bytes = std::filesystem::file_size(path);
  return run;
}

void Reset(const std::vector<std::vector<HFPolygon*>>& frames) {
  for (const auto& shapes : frames)
    for (HFPolygon* s : shapes) {
      s->defined = 0;
      s->characterId = -1;
    }
}

// The smallest allocator budget under which the movie is still written.
std::size_t PeakBytes(const std::vector<std::vector<HFPolygon*>>& frames, const std::string& path) {
  const std::size_t base = hostapp::LiveAllocatedBytes();
  std::size_t low = base, high = base + (std::size_t{1} << 34);
  while (high - low > 4096) {
    const std::size_t mid = low + (high - low) / 2;
    Reset(frames);
    hostapp::FailAboveBudget(mid);
    const bool ok = BuildAndWrite(frames, path).written;
    hostapp::ResetAllocationFaults();
    (ok ? high : low) = mid;
  }
  Reset(frames);
  return high;
}

void BM_WriteMovie(benchmark::State& state) {
  UseHost();
  const int frameCount = static_cast<int>(state.range(0));
  const int shapes = static_cast<int>(state.range(1));
  const int edges = static_cast<int>(state.range(2));
  const std::string path = (std::filesystem::temp_directory_path() / ("ravelin_movie_bench_" + std::to_string(::getpid()) + ".swf")).string();

  std::vector<std::vector<HFPolygon*>> frames;
  for (int k = 0; k < frameCount; ++k) frames.push_back(MakeShapes(shapes, edges, k));

  Run run;
  std::uintmax_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Reset(frames);
    state.ResumeTiming();
    run = BuildAndWrite(frames, path);
    total += run.bytes;
  }
  state.counters["file_bytes"] = static_cast<double>(run.bytes);
  state.counters["frames"] = run.frames;
  state.counters["bytes_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  const std::size_t shapeBytes = hostapp::LiveAllocatedBytes();
  const std::size_t peak = PeakBytes(frames, path);
  state.counters["shape_bytes"] = static_cast<double>(shapeBytes);
  state.counters["movie_peak_bytes"] = static_cast<double>(peak - shapeBytes);

  for (const auto& shapesOfFrame : frames)
    for (HFPolygon* s : shapesOfFrame) delete s;
  std::filesystem::remove(path);
  hostapp::ConsoleStopCapture();
}

BENCHMARK(BM_WriteMovie)->Args({1000, 200, 50})->Args({320, 200, 50})->Unit(benchmark::kMillisecond);

}  // namespace
