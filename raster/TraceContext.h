#pragma once
#include <cstdint>

#include "foundation/stack"

// The working state of one run of a vectoriser stage over a raster of width x height pixels.
// Pixels are indexed x + y * width. Every pixel gets the number of the region it belongs to
// (regions are numbered from 1 in the order they are found), so "done" is a label of 0 no more,
// and "in the region being processed" is a label equal to its number. All storage comes from
// the host; a context whose storage could not be had reports !Ready().
class TraceContext {
 public:
  // One row piece of a region: pixels x0..x1 of row y.
  struct Span {
    std::int32_t y = 0, x0 = 0, x1 = 0;
  };

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t* label = nullptr;   // region number per pixel, 0 while not done
  Stack<Span> spans;               // the spans of the region filled last

  TraceContext(std::int32_t width, std::int32_t height);
  ~TraceContext();
  TraceContext(const TraceContext&) = delete;
  TraceContext& operator=(const TraceContext&) = delete;

  bool Ready() const { return label != nullptr; }
  std::int32_t Index(std::int32_t x, std::int32_t y) const { return x + y * width; }
  bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  // The most runs a walk round any set of this raster's pixels can take.
  std::int64_t WalkLimit() const { return 4 * static_cast<std::int64_t>(width) * height + 4; }

  // Gives the seed and every pixel 4-connected to it through pixels that are not done and that
  // `joins` accepts the region number `region` (the seed itself whatever `joins` says), and
  // keeps the region's spans. Works through an explicit list of seeds, so its depth does not grow
  // with the region. False when memory ran out; the region is then incomplete.
  template <class Joins>
  bool Fill(std::int32_t seedX, std::int32_t seedY, std::int32_t region, Joins&& joins);

 private:
  Stack<std::int32_t> seeds_;

  bool Free(std::int32_t index, const auto& joins) const {
    return label[index] == 0 && joins(index);
  }
  // Pushes one seed for every run of free pixels of row y within x0..x1.
  template <class Joins>
  void SeedRow(std::int32_t y, std::int32_t x0, std::int32_t x1, const Joins& joins);
};

template <class Joins>
void TraceContext::SeedRow(std::int32_t y, std::int32_t x0, std::int32_t x1, const Joins& joins) {
  const std::int32_t row = y * width;
  for (std::int32_t x = x0; x <= x1; ++x) {
    if (!Free(row + x, joins)) continue;
    seeds_.Push(row + x);
    while (x < x1 && Free(row + x + 1, joins)) ++x;
  }
}

template <class Joins>
bool TraceContext::Fill(std::int32_t seedX, std::int32_t seedY, std::int32_t region,
                        Joins&& joins) {
  spans.count = 0;
  seeds_.count = 0;
  bool first = true;
  seeds_.Push(Index(seedX, seedY));
  while (seeds_.count > 0) {
    const std::int32_t seed = seeds_.Pop();
    if (label[seed] != 0) continue;  // reached by another span meanwhile
    const std::int32_t y = seed / width, row = y * width;
    std::int32_t x0 = seed - row, x1 = x0;
    if (!first && !joins(seed)) continue;
    first = false;
    while (x0 > 0 && Free(row + x0 - 1, joins)) --x0;
    while (x1 + 1 < width && Free(row + x1 + 1, joins)) ++x1;
    for (std::int32_t x = x0; x <= x1; ++x) label[row + x] = region;
    spans.Push(Span{y, x0, x1});
    if (y > 0) SeedRow(y - 1, x0, x1, joins);
    if (y + 1 < height) SeedRow(y + 1, x0, x1, joins);
    if (IsOutOfMemory()) return false;
  }
  return !IsOutOfMemory();
}
