/*
 * Checks ZBuffer, the raster that keeps a depth, an identity pair and a colour in a host bitmap
 * for each pixel. Each ZBufferTest starts from a cleared 8 x 6 raster. The tests pin the depth
 * test, the colour pass, visibility through neighbours, the rounding of float coordinates, and
 * what reads and writes do outside the raster. They also cover how Init refuses sizes and fails
 * for want of memory, leaving a raster whose later calls do no harm.
 */
#include "raster/ZBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

constexpr IdPair kRed{11, 1};
constexpr IdPair kBlue{12, 1};

// Both halves must match.
bool SameId(IdPair a, IdPair b) { return a.lo == b.lo && a.hi == b.hi; }

struct Rgb {
  std::uint16_t r = 0, g = 0, b = 0;
};

// Reads the host bitmap's pixel; a failed read fails the test and leaves 0, 0, 0.
Rgb PixelOf(const ZBuffer& z, int x, int y) {
  Rgb c;
  EXPECT_TRUE(z.colour->GetPixel(x, y, c.r, c.g, c.b));
  return c;
}

// A cleared 8 x 6 raster.
class ZBufferTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    raster = new ZBuffer;
    ASSERT_EQ(raster->Init(8, 6), 1);
    raster->Clear();
  }
  void TearDown() override {
    delete raster;
    HostFixture::TearDown();
  }
  ZBuffer* raster = nullptr;
};

TEST_F(ZBufferTest, ClearGivesTheClearDepthTheBackgroundAndWhiteEverywhere) {
  // Depth and colour are both written first, so Clear has something to undo in every array.
  raster->PlotDepth(3, 2, 5.0f, kRed);
  raster->PlotColour(3, 2, 5.0f, FVector(0, 0, 0), kRed);
  raster->Clear();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(raster->DepthAt(x, y), ZBuffer::kClearDepth);
      EXPECT_TRUE(SameId(raster->IdAt(x, y), raster->background));
      const Rgb c = PixelOf(*raster, x, y);
      // A white pixel sums to 3 x 255 = 765 over its channels.
      EXPECT_EQ(c.r + c.g + c.b, 3 * 255) << x << "," << y;
    }
  // Pins the exact value of the clear depth as a double, so any change to the constant shows here.
  EXPECT_EQ(static_cast<double>(ZBuffer::kClearDepth), 9000000202358128640.0);
}

TEST_F(ZBufferTest, TheBackgroundIsAFreshIdentity) {
  ZBuffer other;
  // Even an unplotted raster's background is not none and differs from that of another raster.
  EXPECT_FALSE(raster->background.IsNone());
  EXPECT_FALSE(IdPair::Equals(raster->background, other.background));
}

TEST_F(ZBufferTest, DepthPassKeepsTheNearestSampleInFrontOfTheEye) {
  struct Case {
    float z;
    bool accepted;
  };
  // Stored depth 4 at pixel (2, 1) before every case.
  const Case cases[] = {{3.0f, true}, {4.0f, true}, {4.5f, false}, {0.0f, false},
                        {-1.0f, false}, {std::nanf(""), false}};
  // Equal depth goes to the later sample, 4.5 lies behind, and 0, -1 and NaN are refused.
  for (const Case& c : cases) {
    raster->Clear();
    raster->PlotDepth(2, 1, 4.0f, kRed);
    raster->PlotDepth(2, 1, c.z, kBlue);
    EXPECT_EQ(SameId(raster->IdAt(2, 1), kBlue), c.accepted) << c.z;
    // A refused sample leaves both the identity and the stored depth 4 as they were.
    EXPECT_EQ(raster->DepthAt(2, 1), c.accepted ? c.z : 4.0f) << c.z;
  }
}

TEST_F(ZBufferTest, ColourPassColoursOnlyTheFrontSurfaceAndKeepsTheDepth) {
  raster->PlotDepth(5, 3, 2.0f, kRed);
  raster->PlotColour(5, 3, 2.5f, FVector(0, 0, 0), kBlue);  // behind: nothing
  Rgb c = PixelOf(*raster, 5, 3);
  // Red is still 255, the white of Clear, because the sample at 2.5 coloured nothing.
  EXPECT_EQ(c.r, 255);
  EXPECT_TRUE(SameId(raster->IdAt(5, 3), kRed));

  raster->PlotColour(5, 3, 2.0f, FVector(0, 0.5f, 1), kBlue);  // at the stored depth
  c = PixelOf(*raster, 5, 3);
  // Channels 0, 0.5 and 1 come out 0, 127 and 255: 0.5 x 255.99 = 127.995 truncates to 127.
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 127);
  EXPECT_EQ(c.b, 255);
  EXPECT_TRUE(SameId(raster->IdAt(5, 3), kBlue));
  // The colour pass takes the identity but leaves the depth alone.
  EXPECT_EQ(raster->DepthAt(5, 3), 2.0f);
}

TEST_F(ZBufferTest, ColourChannelsBecomeBytesByTruncatingTimes255Point99) {
  struct Case {
    float channel;
    int byte;
  };
  // The shading rules clamp to 0..1; values outside are held to the byte range.
  const Case cases[] = {{1.0f, 255}, {0.5f, 127},  {0.999f, 255},         {0.996f, 254},
                        {0.0f, 0},   {1.5f, 255},  {-0.25f, 0},           {std::nanf(""), 0}};
  // 0.999 x 255.99 = 255.73 gives 255, while 0.996 x 255.99 = 254.97 gives 254; 1.5 and -0.25 are
  // held to 255 and 0, and NaN gives 0.
  for (const Case& c : cases) {
    raster->Clear();
    // Depth is plotted first because colour is written only where the sample matches the stored
    // depth.
    raster->PlotDepth(0, 0, 1.0f, kRed);
    raster->PlotColour(0, 0, 1.0f, FVector(c.channel, c.channel, c.channel), kRed);
    EXPECT_EQ(PixelOf(*raster, 0, 0).r, c.byte) << c.channel;
  }
}

TEST_F(ZBufferTest, ASampleIsVisibleWhenItsPixelOrANeighbourIsNotInFrontOfIt) {
  // Everything at depth 1 except pixel (3, 4), which holds depth 3.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) raster->PlotDepth(x, y, x == 3 && y == 4 ? 3.0f : 1.0f, kRed);
  struct Case {
    float x, y, z;
    std::int32_t visible;
  };
  const Case cases[] = {
      {3.0f, 4.0f, 2.0f, 1},   // its own pixel
      {4.2f, 2.9f, 2.0f, 1},   // (4, 3): (3, 4) is its corner neighbour (x - 1, y + 1)
      {2.0f, 4.4f, 3.0f, 1},   // (2, 4): an edge neighbour at exactly z
      {4.2f, 1.9f, 2.0f, 0},   // (4, 2): two rows away
      {1.0f, 1.0f, 1.0f, 1},   // equal depth at its own pixel
      {1.0f, 1.0f, 1.5f, 0},
  };
  // A sample is visible when its own pixel or one of its eight neighbours stores a depth at or
  // beyond z. Coordinates round by adding a half, so (4.2, 2.9) becomes pixel (4, 3), whose
  // neighbour (3, 4) holds 3 >= 2. (4.2, 1.9) becomes (4, 2), and every pixel around that holds 1
  // < 2.
  for (const Case& c : cases)
    EXPECT_EQ(raster->IsVisible(c.x, c.y, c.z), c.visible) << c.x << "," << c.y << " z " << c.z;
}

TEST_F(ZBufferTest, EachOfTheEightNeighboursAloneMakesASampleVisible) {
  // Pixel (3, 2) and all around it at depth 1, the one pixel named at depth 3: a sample at (3, 2)
  // of depth 2 is visible through that pixel alone.
  struct Case {
    int dx, dy;
    std::int32_t visible;
  };
  const Case cases[] = {{0, 0, 1},  {-1, 0, 1}, {1, 0, 1},  {0, -1, 1}, {0, 1, 1}, {-1, -1, 1},
                        {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {2, 0, 0},  {0, 2, 0}, {-2, -2, 0}};
  // Every case rebuilds the raster, so only one pixel holds depth 3; offsets of 2 lie outside the
  // 3 x 3 window and leave the sample hidden.
  for (const Case& c : cases) {
    raster->Clear();
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) raster->PlotDepth(x, y, x == 3 + c.dx && y == 2 + c.dy ? 3.0f : 1.0f, kRed);
    EXPECT_EQ(raster->IsVisible(3.0f, 2.0f, 2.0f), c.visible) << "deep pixel at " << c.dx << "," << c.dy;
  }
}

TEST_F(ZBufferTest, OutsideTheRasterNothingIsWrittenAndReadsAnswerEmpty) {
  raster->PlotDepth(-1, 0, 1.0f, kRed);
  raster->PlotDepth(8, 0, 1.0f, kRed);
  raster->PlotColour(0, 6, 1.0f, FVector(0, 0, 0), kRed);
  // -1.6 + 0.5 = -1.1 truncates to -1, so this write lies left of the raster.
  raster->SetId(-1.6f, 0.0f, kRed);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(raster->DepthAt(x, y), ZBuffer::kClearDepth);
      ASSERT_TRUE(SameId(raster->IdAt(x, y), raster->background));
    }
  const float inf = std::numeric_limits<float>::infinity();
  // 7.5 and 5.5 round to 8 and 6, one past the last column and row; NaN, the infinities and 3e9
  // lie outside as well.
  const float far[][2] = {{-1.6f, 0}, {7.5f, 0}, {0, 5.5f}, {std::nanf(""), 1}, {inf, 1}, {1, -inf},
                          {3e9f, 1}, {1, -3e9f}};
  for (const auto& p : far) {
    // Outside, depth reads answer 0 rather than the clear depth, while identity reads answer the
    // background and IdEquals answers 0.
    EXPECT_EQ(raster->DepthAt(p[0], p[1]), 0.0f) << p[0] << "," << p[1];
    EXPECT_TRUE(SameId(raster->IdAt(p[0], p[1]), raster->background));
    EXPECT_EQ(raster->IdEquals(p[0], p[1], raster->background), 0);
  }
  // A point whose nine pixels all lie outside is never visible in front of the eye.
  EXPECT_EQ(raster->IsVisible(-5.0f, -5.0f, 0.001f), 0);
}

TEST_F(ZBufferTest, FloatCoordinatesRoundByAddingAHalfAndTruncating) {
  raster->SetId(-1.2f, 0.0f, kRed);  // trunc(-0.7) = 0
  EXPECT_TRUE(SameId(raster->IdAt(0, 0), kRed));
  // 2.49 + 0.5 = 2.99 truncates to 2, and 3.5 + 0.5 = 4 to 4, so an exact half goes up.
  raster->SetId(2.49f, 3.5f, kBlue);
  EXPECT_TRUE(SameId(raster->IdAt(2, 4), kBlue));
  EXPECT_TRUE(SameId(raster->IdAt(-1.6f, 0.0f), raster->background));
}

TEST_F(ZBufferTest, IdEqualsNeverMatchesTheNoneIdentity) {
  // A freshly cleared pixel matches the background.
  EXPECT_EQ(raster->IdEquals(1, 1, raster->background), 1);
  raster->PlotDepth(1, 1, 1.0f, IdPair{});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(raster->IdEquals(x, y, IdPair{}), 0);
  raster->PlotDepth(2, 1, 1.0f, kRed);
  EXPECT_EQ(raster->IdEquals(2, 1, kRed), 1);
  EXPECT_EQ(raster->IdEquals(2, 1, kBlue), 0);
}

class ZBufferInitTest : public HostFixture {};

TEST_F(ZBufferInitTest, SizesThatCannotBeAddressedAreRefused) {
  // 65536 x 65536 = 4,294,967,296 pixels, and INT32_MAX x 2 as well, pass the int32 range; zero
  // and negative sides have no pixels at all.
  const std::int32_t sizes[][2] = {{0, 10}, {10, 0}, {-4, 10}, {10, -4}, {65536, 65536},
                                   {std::numeric_limits<std::int32_t>::max(), 2}};
  for (const auto& s : sizes) {
    ZBuffer z;
    const std::int64_t before = hostapp::LiveAllocations();
    EXPECT_EQ(z.Init(s[0], s[1]), 0) << s[0] << " x " << s[1];
    // A refused size allocates nothing, and afterwards the raster takes calls without storing
    // anything, so depth reads 0.
    EXPECT_EQ(hostapp::LiveAllocations(), before);
    z.Clear();
    z.PlotDepth(0, 0, 1.0f, kRed);
    EXPECT_EQ(z.DepthAt(0, 0), 0.0f);
  }
}

TEST_F(ZBufferInitTest, AFailedArrayAllocationAnswers0AndLeavesARasterWithoutPixels) {
  // Each run fails one allocation of Init, counted from Arm; the raster is then used unarmed to
  // show its calls do no harm.
  const std::int64_t failedRuns = SweepAllocationFailures([&](AllocationStep& step) {
    ZBuffer z;
    step.Arm();
    const int made = z.Init(16, 16);
    step.Disarm();
    z.Clear();
    z.PlotDepth(1, 1, 1.0f, kRed);
    z.PlotColour(1, 1, 1.0f, FVector(0, 0, 0), kRed);
    if (step.Failed()) {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(IsOutOfMemory(), 1);
      // A failed Init leaves no pixels: the plot at (1, 1) stores nothing, and reads answer 0 and
      // the background.
      EXPECT_EQ(z.DepthAt(1, 1), 0.0f);
      EXPECT_TRUE(SameId(z.IdAt(1, 1), z.background));
    } else {
      EXPECT_EQ(made, 1);
      EXPECT_EQ(z.DepthAt(1, 1), 1.0f);
      EXPECT_TRUE(SameId(z.IdAt(1, 1), kRed));
    }
  });
  EXPECT_EQ(failedRuns, 2);  // the depth array, then the identities
}

TEST_F(ZBufferInitTest, ARasterWithoutAHostBitmapIsRefusedForWantOfMemory) {
  // Without its colours every region of the export would be traced in black.
  hostapp::FailAllAllocations();
  ZBuffer z;
  hostapp::ResetAllocationFaults();
  ASSERT_EQ(z.colour, nullptr);
  // Cleared so the check below sees only what Init sets.
  ClearOutOfMemory();
  EXPECT_EQ(z.Init(4, 4), 0);
  EXPECT_EQ(IsOutOfMemory(), 1);
  // What the raster is then asked to do stays harmless.
  z.Clear();
  z.PlotDepth(1, 1, 1.0f, kRed);
  z.PlotColour(1, 1, 1.0f, FVector(1, 1, 1), kBlue);
  // The identity array still takes samples: the colour pass at the stored depth gives the pixel
  // kBlue though there is no bitmap to colour.
  EXPECT_TRUE(SameId(z.IdAt(1, 1), kBlue));
}

}  // namespace
