/*
 * Tests a CoverageMask, a grid of set or unset pixels, from Set, IsSet and IsSetCross up to line
 * drawing and segment clipping. DrawLine marks the pixels under samples taken every half unit from
 * a line's start, truncating each coordinate. The clipping calls append to a stack the runs of a
 * segment that lie over unset pixels, with depth dropped to 0. Each test starts from the fixture's
 * empty 20 x 10 mask, and the helpers turn masks and stacks into sets and float pieces that
 * compare exactly.
 */
#include "raster/CoverageMask.h"

#include <gtest/gtest.h>

#include "export/OutOfMemory.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "movie/Polyline.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

using Pixel = std::pair<int, int>;

// Both ends get depth 7 so that Pieces can check that clipping writes depth 0 into every run it
// emits.
LineSegment Seg(double ax, double ay, double bx, double by) {
  LineSegment s;
  s.a = DVector(ax, ay, 7.0);  // a depth that the runs must drop
  s.b = DVector(bx, by, 7.0);
  return s;
}

struct Piece {
  float ax, ay, bx, by;
};

// Coordinates are narrowed to float because runs are compared exactly, and the expected values in
// the cases are float literals such as 10.2f.
std::vector<Piece> Pieces(const Stack<LineSegment>& out) {
  std::vector<Piece> runs;
  for (int i = 0; i < out.count; ++i) {
    const LineSegment& s = out.data[i];
    EXPECT_EQ(s.a.z, 0.0);
    EXPECT_EQ(s.b.z, 0.0);
    runs.push_back({static_cast<float>(s.a.x), static_cast<float>(s.a.y),
                    static_cast<float>(s.b.x), static_cast<float>(s.b.y)});
  }
  return runs;
}

bool operator==(const Piece& p, const Piece& q) {
  return p.ax == q.ax && p.ay == q.ay && p.bx == q.bx && p.by == q.by;
}

// Every pixel is read through IsSet, so the set holds exactly what the mask reports, whatever its
// storage.
std::set<Pixel> Covered(const CoverageMask& m) {
  std::set<Pixel> pixels;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if (m.IsSet(x, y)) pixels.insert({x, y});
  return pixels;
}

// A 20 x 10 mask.
class CoverageMaskTest : public HostFixture {
 protected:
  // The bits are checked before the size is given; the no-host test below shows they stay null
  // when allocation is refused.
  void SetUp() override {
    HostFixture::SetUp();
    mask = new CoverageMask;
    ASSERT_NE(mask->bits, nullptr);
    mask->width = 20;
    mask->height = 10;
  }
  void TearDown() override {
    delete mask;
    HostFixture::TearDown();
  }
  CoverageMask* mask = nullptr;
};

// Writes and reads outside 0..19 by 0..9 are ignored or report 0, including a column of the
// largest int32, where an index would overflow.
TEST_F(CoverageMaskTest, PixelsOutsideTheMaskAreNeitherSetNorCovered) {
  mask->Set(-1, 0);
  mask->Set(20, 0);
  mask->Set(0, 10);
  mask->Set(0, -1);
  EXPECT_TRUE(Covered(*mask).empty());
  EXPECT_EQ(mask->IsSet(-1, 0), 0);
  EXPECT_EQ(mask->IsSet(std::numeric_limits<std::int32_t>::max(), 0), 0);

  mask->Set(0, 0);
  mask->Set(19, 9);
  EXPECT_EQ(mask->IsSetCross(-1, 0), 1);   // its right neighbour is covered
  EXPECT_EQ(mask->IsSetCross(19, 10), 1);  // its upper neighbour
  EXPECT_EQ(mask->IsSetCross(1, 1), 0);    // only a corner neighbour
  EXPECT_EQ(mask->IsSetCross(std::numeric_limits<std::int32_t>::max(), 0), 0);
  mask->Empty();
  EXPECT_TRUE(Covered(*mask).empty());
}

// Samples lie at distances 0, 0.5, 1 and so on while they do not pass the end. In the third case
// the length is 1.3, so x is 2, 2.5 and 3, giving columns 2, 2 and 3. Truncation is toward zero,
// which is why -0.6 lands in column 0.
TEST_F(CoverageMaskTest, DrawLineMarksEveryHalfPixelSampleByTruncation) {
  struct Case {
    float x0, y0, x1, y1;
    std::set<Pixel> marked;
  };
  const Case cases[] = {
      {0.9f, 0.9f, 0.9f, 0.9f, {}},                       // length 0
      {-0.6f, 0.0f, 0.4f, 0.0f, {{0, 0}}},                // -0.6, -0.1, 0.4 all in column 0
      {2.0f, 3.0f, 3.3f, 3.0f, {{2, 3}, {3, 3}}},         // samples 2, 2.5, 3: not the end 3.3
      {5.0f, 1.0f, 5.0f, 3.0f, {{5, 1}, {5, 2}, {5, 3}}},  // a whole length reaches its end
      {17.5f, 8.5f, 21.0f, 8.5f, {{17, 8}, {18, 8}, {19, 8}}},  // runs off the mask
  };
  for (const Case& c : cases) {
    mask->Empty();
    mask->DrawLine(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(Covered(*mask), c.marked) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

// With one point there is no piece to draw; each later point adds a line from the point before it.
TEST_F(CoverageMaskTest, DrawPolylineDrawsEachPieceBetweenConsecutivePoints) {
  Polyline polyline;
  polyline.Push(DVector(1.2, 1.2, 3.0));
  mask->DrawPolyline(polyline);  // one point: nothing
  EXPECT_TRUE(Covered(*mask).empty());
  polyline.Push(DVector(2.2, 1.2, 0.0));
  polyline.Push(DVector(2.2, 2.7, 0.0));
  mask->DrawPolyline(polyline);
  // Samples at x 1.2, 1.7 and 2.2 along row 1, then at y 1.2, 1.7, 2.2 and 2.7 down column 2.
  EXPECT_EQ(Covered(*mask), (std::set<Pixel>{{1, 1}, {2, 1}, {2, 2}}));
}

// A NaN or infinite end, or ends whose difference overflows float, as 3e38 minus -3e38 does, must
// leave the mask untouched and return.
TEST_F(CoverageMaskTest, LinesThatCannotBeSampledMarkNothingAndEnd) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  const float lines[][4] = {{nan, 1, 5, 1}, {1, 1, inf, 1}, {1, 1, 1, -inf}, {-3e38f, 5, 3e38f, 5}};
  for (const auto& l : lines) {
    mask->DrawLine(l[0], l[1], l[2], l[3]);
    EXPECT_TRUE(Covered(*mask).empty());
  }
}

TEST_F(CoverageMaskTest, AVeryLongLineMarksTheMaskRowItCrosses) {
  mask->DrawLine(-50000.0f, 5.25f, 50000.0f, 5.25f);
  std::set<Pixel> row;
  for (int x = 0; x < 20; ++x) row.insert({x, 5});
  EXPECT_EQ(Covered(*mask), row);
  // Far longer lines are sampled as sparsely as their float positions fall, but still end.
  mask->Empty();
  mask->DrawLine(-1.0e9f, 5.25f, 1.0e9f, 5.25f);
  for (const Pixel& p : Covered(*mask)) EXPECT_EQ(p.second, 5);
}

// A run ends at the first sample whose pixel is covered and restarts at the next uncovered one.
// For 10.2 to 14.2 with pixel 12 covered, the sample at 12.2 ends the run, 12.7 is still in column
// 12, and 13.2 opens a run that ends at b. Samples off the mask count as uncovered, as in the two
// cases at the mask's edges.
TEST_F(CoverageMaskTest, ClippingKeepsTheRunsOverUncoveredPixels) {
  struct Case {
    const char* name;
    std::vector<Pixel> covered;
    bool cross;
    LineSegment segment;
    std::vector<Piece> runs;
  };
  const Case cases[] = {
      {"empty mask", {}, false, Seg(10.2, 5, 14.2, 5), {{10.2f, 5, 14.2f, 5}}},
      {"one covered pixel", {{12, 5}}, false, Seg(10.2, 5, 14.2, 5),
       {{10.2f, 5, 12.2f, 5}, {13.2f, 5, 14.2f, 5}}},
      {"cross test, pixel below", {{12, 6}}, true, Seg(10.2, 5, 14.2, 5),
       {{10.2f, 5, 12.2f, 5}, {13.2f, 5, 14.2f, 5}}},
      {"point test ignores the pixel below", {{12, 6}}, false, Seg(10.2, 5, 14.2, 5),
       {{10.2f, 5, 14.2f, 5}}},
      {"every sample covered", {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}, false,
       Seg(10.2, 5, 14.2, 5), {}},
      {"covered start", {{10, 5}}, false, Seg(10.2, 5, 14.2, 5), {{11.2f, 5, 14.2f, 5}}},
      {"covered end still ends the run at b", {{14, 5}}, false, Seg(10.2, 5, 14.6, 5),
       {{10.2f, 5, 14.2f, 5}}},
      {"length 0, uncovered", {}, false, Seg(3.5, 3.5, 3.5, 3.5), {{3.5f, 3.5f, 3.5f, 3.5f}}},
      {"length 0, covered", {{3, 3}}, false, Seg(3.5, 3.5, 3.5, 3.5), {}},
      {"wholly outside", {{0, 0}}, false, Seg(-30, -4, 50, -2), {{-30, -4, 50, -2}}},
      {"entering from outside", {{2, 4}}, false, Seg(-3, 4.5, 4, 4.5),
       {{-3, 4.5f, 2, 4.5f}, {3, 4.5f, 4, 4.5f}}},
      {"leaving the mask past a covered pixel", {{19, 4}}, false, Seg(18.5, 4.5, 23, 4.5),
       {{18.5f, 4.5f, 19, 4.5f}, {20, 4.5f, 23, 4.5f}}},
  };
  for (const Case& c : cases) {
    mask->Empty();
    for (const Pixel& p : c.covered) mask->Set(p.first, p.second);
    Stack<LineSegment> out;
    LineSegment earlier;  // the output is appended to, never emptied
    earlier.a = DVector(-1, -1, 0);
    earlier.b = DVector(-2, -2, 0);
    out.Push(earlier);
    if (c.cross)
      mask->ClipSegmentToUncoveredCross(c.segment, out);
    else
      mask->ClipSegmentToUncovered(c.segment, out);
    // The pushed earlier segment must come out first and unchanged, which shows that clipping only
    // appends to the stack.
    std::vector<Piece> runs = Pieces(out);
    ASSERT_FALSE(runs.empty()) << c.name;
    EXPECT_TRUE((runs.front() == Piece{-1, -1, -2, -2})) << c.name;
    runs.erase(runs.begin());
    ASSERT_EQ(runs.size(), c.runs.size()) << c.name;
    for (size_t i = 0; i < runs.size(); ++i)
      EXPECT_TRUE(runs[i] == c.runs[i]) << c.name << ": run " << i << " is " << runs[i].ax << ","
                                        << runs[i].ay << " to " << runs[i].bx << "," << runs[i].by;
  }
}

// The list is rewritten in place: the first segment splits in two around pixel 12, the covered
// zero-length one disappears, and the third survives whole.
TEST_F(CoverageMaskTest, ClippingAListReplacesEachSegmentByItsRunsInOrder) {
  mask->Set(12, 5);
  mask->Set(3, 2);
  Stack<LineSegment> list;
  list.Push(Seg(10.2, 5, 14.2, 5));
  list.Push(Seg(3.5, 2.5, 3.5, 2.5));  // vanishes
  list.Push(Seg(0.5, 8.5, 2.5, 8.5));
  mask->ClipToUncovered(list);
  const std::vector<Piece> expected = {
      {10.2f, 5, 12.2f, 5}, {13.2f, 5, 14.2f, 5}, {0.5f, 8.5f, 2.5f, 8.5f}};
  const std::vector<Piece> runs = Pieces(list);
  ASSERT_EQ(runs.size(), expected.size());
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_TRUE(runs[i] == expected[i]) << i;
  EXPECT_EQ(Covered(*mask), (std::set<Pixel>{{12, 5}, {3, 2}}));  // cutting changes no pixel
}

// The runs of a segment by sampling every half pixel from its start, as the mask defines them;
// the mask itself only visits the samples that can fall on it.
std::vector<Piece> EverySampleRuns(const CoverageMask& m, const LineSegment& s) {
  const float ax = static_cast<float>(s.a.x), ay = static_cast<float>(s.a.y);
  const float bx = static_cast<float>(s.b.x), by = static_cast<float>(s.b.y);
  const float dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
  auto covered = [&](float x, float y) {
    return m.IsSet(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y))) != 0;
  };
  std::vector<Piece> runs;
  // A run is open from the start only if the start's pixel is uncovered, so a covered start opens
  // no run until a later sample is uncovered.
  bool open = !covered(ax, ay);
  float rx = ax, ry = ay;
  // Comparing step / len against 1 keeps every sample up to the end. For zero length, 0 / 0 is
  // NaN, so the loop does not run and only the start's coverage decides between no run and one run
  // from a to b.
  for (float step = 0; step / len <= 1; step += 0.5f) {
    const float t = step / len, x = ax + t * dx, y = ay + t * dy;
    if (open && covered(x, y)) {
      runs.push_back({rx, ry, x, y});
      open = false;
    } else if (!open && !covered(x, y)) {
      open = true;
      rx = x;
      ry = y;
    }
  }
  // An open run always ends at b itself, not at the last sample taken.
  if (open) runs.push_back({rx, ry, bx, by});
  return runs;
}

// Every third column is covered on alternate rows, and the segments run thousands of pixels past
// the mask in several directions and orders. Their runs must match the ones found by visiting each
// half-unit sample, bit for bit.
TEST_F(CoverageMaskTest, LongSegmentsAreCutAsIfEverySampleWereVisited) {
  for (int x = 0; x < 20; x += 3)
    for (int y = 0; y < 10; ++y)
      if ((x + y) % 2) mask->Set(x, y);
  const LineSegment segments[] = {
      Seg(-5000.3, 3.7, 5000.9, 6.1),   Seg(5000.9, 6.1, -5000.3, 3.7),
      Seg(-3000.25, -2000.5, 3000, 2000), Seg(7.3, -4000, 7.9, 4000),
      Seg(-2500, 9.5, 10.5, 9.5),        Seg(10.5, 0.5, 2500, 0.5),
      Seg(-4000, 20, 4000, -20),         Seg(-100, -100, -50, 300),
  };
  for (const LineSegment& s : segments) {
    Stack<LineSegment> out;
    mask->ClipSegmentToUncovered(s, out);
    const std::vector<Piece> expected = EverySampleRuns(*mask, s);
    const std::vector<Piece> runs = Pieces(out);
    ASSERT_EQ(runs.size(), expected.size()) << s.a.x << "," << s.a.y;
    for (size_t i = 0; i < runs.size(); ++i)
      EXPECT_TRUE(runs[i] == expected[i]) << s.a.x << "," << s.a.y << " run " << i << ": " << runs[i].ax << "," << runs[i].ay << "-" << runs[i].bx << "," << runs[i].by << " vs " << expected[i].ax << "," << expected[i].ay << "-" << expected[i].bx << "," << expected[i].by;
  }
}

// When allocation fails the mask has no bits: Set and DrawLine change nothing, IsSet reports 0,
// and clipping treats everything as uncovered, so the segment comes back as one run.
TEST_F(CoverageMaskTest, AMaskWithoutAHostSetCoversNothing) {
  hostapp::FailAllAllocations();
  CoverageMask bare;
  hostapp::ResetAllocationFaults();
  ASSERT_EQ(bare.bits, nullptr);
  // The refused set raised the out-of-memory flag, which would stop the stacks below; the mask
  // itself is what is tested here.
  EXPECT_EQ(IsOutOfMemory(), 1);
  // The flag is cleared so that the Stack used below can still grow.
  ClearOutOfMemory();
  bare.width = 4;
  bare.height = 4;
  bare.Empty();
  bare.Set(1, 1);
  bare.DrawLine(0, 0, 3, 3);
  EXPECT_EQ(bare.IsSet(1, 1), 0);
  Stack<LineSegment> out;
  bare.ClipSegmentToUncoveredCross(Seg(0.5, 0.5, 3.5, 0.5), out);
  EXPECT_EQ(out.count, 1);
}

}  // namespace
