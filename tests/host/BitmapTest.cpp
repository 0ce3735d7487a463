/*
 * Exercises HostBitmap under HostFixture: allocation, Init, pixel reads and writes, refusals
 * outside the bitmap and of bad sizes, allocation failure, and loading TIFF files. MakeTiff builds
 * a minimal uncompressed TIFF in memory from a TiffLayout, so each load case controls byte order,
 * sample count, strip layout and single bad fields. HostBitmapLoadTest writes those bytes to a
 * per-process temporary file and deletes it in TearDown. Pixels are set with ints and read back as
 * 16-bit channels through ExpectPixel, and a refused Load must leave the bitmap's earlier size and
 * pixels intact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/HostBitmap.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/TiffReader.h"
#include "tests/support/HostFixture.h"

namespace {

// Holds at most one bitmap in bitmap_ and frees it in TearDown before the base teardown, so tests
// that use Made or bitmap_ need not free it.
class HostBitmapTest : public HostFixture {
 protected:
  void TearDown() override {
    HostBitmap::Free(bitmap_);
    HostFixture::TearDown();
  }
  // Always asks for depth 24, which Init accepts; InitRefusals shows that 32 is refused.
  HostBitmap* Made(std::int32_t w, std::int32_t h) {
    bitmap_ = HostBitmap::Alloc();
    EXPECT_NE(bitmap_, nullptr);
    if (bitmap_) {
      EXPECT_TRUE(bitmap_->Init(w, h, 24));
    }
    return bitmap_;
  }
  HostBitmap* bitmap_ = nullptr;
};

void ExpectPixel(const HostBitmap& b, int x, int y, int r, int g, int bl) {
  // Channels start at 1, not 0, so a GetPixel that wrote nothing would be caught by a black
  // expectation.
  std::uint16_t pr = 1, pg = 1, pb = 1;
  EXPECT_TRUE(b.GetPixel(x, y, pr, pg, pb)) << x << "," << y;
  EXPECT_EQ(pr, r) << x << "," << y;
  EXPECT_EQ(pg, g) << x << "," << y;
  EXPECT_EQ(pb, bl) << x << "," << y;
}

TEST_F(HostBitmapTest, PixelsReadBackAsSixteenBitChannels) {
  HostBitmap* b = Made(4, 3);
  EXPECT_EQ(b->Width(), 4);
  EXPECT_EQ(b->Height(), 3);
  // A freshly initialised bitmap reads back black.
  ExpectPixel(*b, 3, 2, 0, 0, 0);
  ASSERT_TRUE(b->Clear(255, 255, 255));
  ExpectPixel(*b, 0, 0, 255, 255, 255);
  ASSERT_TRUE(b->SetPixel(3, 2, 12, 128, 254));
  ExpectPixel(*b, 3, 2, 12, 128, 254);
  ExpectPixel(*b, 2, 2, 255, 255, 255);
  ASSERT_TRUE(b->SetPixel(0, 1, 300, -5, 7));   // channels are clamped to 0..255
  ExpectPixel(*b, 0, 1, 255, 0, 7);
}

TEST_F(HostBitmapTest, OutsideTheBitmap) {
  HostBitmap* b = Made(4, 3);
  ASSERT_TRUE(b->Clear(9, 9, 9));
  // The last pair, the extreme int values, must be refused like the cases just past each edge.
  const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {-2147483647 - 1, 2147483647}};
  for (const auto& p : outside) {
    EXPECT_FALSE(b->SetPixel(p[0], p[1], 1, 2, 3));
    std::uint16_t r = 1, g = 1, bl = 1;
    EXPECT_FALSE(b->GetPixel(p[0], p[1], r, g, bl));
    // A refused GetPixel still sets all three channels to zero.
    EXPECT_EQ(r + g + bl, 0);
  }
}

TEST_F(HostBitmapTest, InitRefusals) {
  HostBitmap* b = Made(2, 2);
  struct Case {
    std::int32_t w, h, depth;
  };
  // After each refusal Width and Height read 0: a refused Init leaves the bitmap empty rather than
  // keeping its earlier 2 by 2 size.
  const Case refused[] = {{2, 2, 32}, {0, 2, 24}, {2, -1, 24}, {100000, 1, 24}, {30000, 30000, 24}};
  for (const Case& c : refused) {
    EXPECT_FALSE(b->Init(c.w, c.h, c.depth)) << c.w << "x" << c.h << "x" << c.depth;
    EXPECT_EQ(b->Width(), 0);
    EXPECT_EQ(b->Height(), 0);
  }
}

TEST_F(HostBitmapTest, AllocationCanFail) {
  hostapp::FailAllAllocations();
  EXPECT_EQ(HostBitmap::Alloc(), nullptr);
}

// A small baseline TIFF: one IFD, 8-bit samples, uncompressed, strips of rowsPerStrip rows.
struct TiffLayout {
  bool bigEndian = false;
  // In TIFF terms compression 1 is no compression and photometric 2 is RGB; the load cases change
  // one field at a time from these defaults.
  std::uint16_t width = 2, height = 2, samples = 3, bits = 8, compression = 1, photometric = 2;
  std::uint16_t rowsPerStrip = 1;
  int cutStripBytes = 0;   // strips claim (and hold) this many bytes fewer
};

// Lays out an 8-byte header, one directory of nine 12-byte entries and a zero next-directory
// offset, then the strip offset and count arrays, then the samples. For the default layout, after
// = 8 + 2 + 108 + 4 = 122, and there are two strips of 1 * 2 * 3 = 6 bytes. The offsets sit at
// 122, the counts at 130 and the data at 138, with the strips starting at 138 and 144.
std::vector<std::uint8_t> MakeTiff(const TiffLayout& s, const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> out;
  auto u16 = [&](std::uint32_t v) {
    if (s.bigEndian) {
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      out.push_back(static_cast<std::uint8_t>(v));
    } else {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](std::uint32_t v) {
    if (s.bigEndian) {
      u16(v >> 16);
      u16(v & 0xffff);
    } else {
      u16(v & 0xffff);
      u16(v >> 16);
    }
  };
  // Rounds up, so a last strip with fewer rows still counts.
  const std::uint32_t strips = (s.height + s.rowsPerStrip - 1) / s.rowsPerStrip;
  const std::uint32_t stripBytes = s.rowsPerStrip * s.width * s.samples;
  const std::uint16_t entries = 9;
  const std::uint32_t ifd = 8;
  const std::uint32_t after = ifd + 2 + entries * 12 + 4;
  const std::uint32_t offsetsAt = after, countsAt = after + 4 * strips, dataAt = after + 8 * strips;
  out.push_back(s.bigEndian ? 'M' : 'I');
  out.push_back(s.bigEndian ? 'M' : 'I');
  u16(42);
  u32(ifd);
  u16(entries);
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    // A single SHORT value sits in the first two bytes of the four-byte value field, padded with
    // zero, in either byte order.
    if (type == 3 && count == 1) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  };
  entry(256, 3, 1, s.width);
  entry(257, 3, 1, s.height);
  entry(258, 3, 1, s.bits);
  entry(259, 3, 1, s.compression);
  entry(262, 3, 1, s.photometric);
  // With one strip the value field holds the data offset itself; with more it points to the array
  // written after the directory.
  entry(273, 4, strips, strips == 1 ? dataAt : offsetsAt);
  entry(277, 3, 1, s.samples);
  entry(278, 3, 1, s.rowsPerStrip);
  entry(279, 4, strips, strips == 1 ? stripBytes - s.cutStripBytes : countsAt);
  u32(0);
  for (std::uint32_t i = 0; i < strips; ++i) u32(dataAt + i * stripBytes);
  for (std::uint32_t i = 0; i < strips; ++i) u32(stripBytes - s.cutStripBytes);
  // Drops the last cutStripBytes sample bytes, so the file also ends that much early.
  out.insert(out.end(), samples.begin(), samples.end() - s.cutStripBytes);
  return out;
}

class HostBitmapLoadTest : public HostBitmapTest {
 protected:
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    // Named after the process and the test: ctest runs each test on its own and the whole
    // program shuffled side by side, so two processes may run this test at once.
    path_ = testing::TempDir() + "/hostcore_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".tif";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path_;
  }
  void TearDown() override {
    // Each Write in one test reuses the same name, so removing path_ once clears every file the
    // test wrote.
    std::remove(path_.c_str());
    HostBitmapTest::TearDown();
  }
  std::string path_;
};

TEST_F(HostBitmapLoadTest, LoadsRgbAndRgbaInEitherByteOrder) {
  const std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  // The fourth sample of each pixel is alpha; the expected colours are the same as for rgb.
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 1, 40, 50, 60, 2, 70, 80, 90, 3, 100, 110, 120, 4};
  struct Case {
    const char* name;
    TiffLayout layout;
    const std::vector<std::uint8_t>* samples;
  };
  TiffLayout big;
  big.bigEndian = true;
  TiffLayout alpha;
  alpha.samples = 4;
  TiffLayout oneStrip;
  oneStrip.rowsPerStrip = 2;
  const Case cases[] = {{"little-endian RGB", TiffLayout(), &rgb},
                        {"big-endian RGB", big, &rgb},
                        {"RGBA", alpha, &rgba},
                        {"one strip", oneStrip, &rgb}};
  for (const Case& c : cases) {
    HostBitmap* b = HostBitmap::Alloc();
    ASSERT_NE(b, nullptr);
    // Every case overwrites the same temporary file before it is loaded.
    EXPECT_TRUE(b->Load(HostFilename(Write(MakeTiff(c.layout, *c.samples)).c_str()), -1, 0)) << c.name;
    EXPECT_EQ(b->Width(), 2) << c.name;
    EXPECT_EQ(b->Height(), 2) << c.name;
    ExpectPixel(*b, 0, 0, 10, 20, 30);
    ExpectPixel(*b, 1, 0, 40, 50, 60);
    ExpectPixel(*b, 0, 1, 70, 80, 90);
    ExpectPixel(*b, 1, 1, 100, 110, 120);
    HostBitmap::Free(b);
  }
}

TEST_F(HostBitmapLoadTest, OtherFilesAreRefusedAndTheBitmapKept) {
  const std::vector<std::uint8_t> rgb(12, 200);
  auto changed = [](auto change) {
    TiffLayout s;
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> badMagic = MakeTiff(TiffLayout(), rgb);
  // Byte 2 is the low byte of 42 in this little-endian header; 43 is not the TIFF magic number.
  badMagic[2] = 43;
  std::vector<std::uint8_t> badDirectory = MakeTiff(TiffLayout(), rgb);
  // Byte 4 is the low byte of the directory offset 8; 0xf0 moves it to 240, past the end of the
  // 150-byte file.
  badDirectory[4] = 0xf0;
  // The huge case declares 60000 by 60000 pixels but holds only 12 sample bytes.
  const Case cases[] = {
      {"empty file", {}},
      {"not a TIFF", {'P', '6', '\n', '2', ' ', '2', '\n'}},
      {"wrong magic number", badMagic},
      {"directory beyond the end", badDirectory},
      {"compressed", MakeTiff(changed([](TiffLayout& s) { s.compression = 5; }), rgb)},
      {"16-bit samples", MakeTiff(changed([](TiffLayout& s) { s.bits = 16; }), rgb)},
      {"grey", MakeTiff(changed([](TiffLayout& s) { s.photometric = 1; }), rgb)},
      {"two samples", MakeTiff(changed([](TiffLayout& s) { s.samples = 2; }), std::vector<std::uint8_t>(8, 1))},
      {"strips cut short", MakeTiff(changed([](TiffLayout& s) { s.cutStripBytes = 2; }), rgb)},
      {"huge size, no data", MakeTiff(changed([](TiffLayout& s) { s.width = 60000; s.height = 60000; }), rgb)},
  };
  // The earlier content each refused Load must keep: a 1 by 1 bitmap holding (1, 2, 3).
  HostBitmap* b = Made(1, 1);
  ASSERT_TRUE(b->SetPixel(0, 0, 1, 2, 3));
  for (const Case& c : cases) {
    EXPECT_FALSE(b->Load(HostFilename(Write(c.bytes).c_str()), -1, 0)) << c.name;
    ASSERT_EQ(b->Width(), 1) << c.name;
    ExpectPixel(*b, 0, 0, 1, 2, 3);
  }
  EXPECT_FALSE(b->Load(HostFilename("/nonexistent/ravelin.tif"), -1, 0));
  // Loading a directory must fail like loading a missing file.
  EXPECT_FALSE(b->Load(HostFilename(testing::TempDir().c_str()), -1, 0)) << "a directory";
}

TEST_F(HostBitmapTest, LoadsThePluginsIcon) {
  bitmap_ = HostBitmap::Alloc();
  ASSERT_NE(bitmap_, nullptr);
  // Reads a real file from the source tree's res directory; only a nonzero size is checked.
  EXPECT_TRUE(bitmap_->Load(HostFilename(RAVELIN_SOURCE_DIR "/res/ravelin.tif"), -1, 0));
  EXPECT_GT(bitmap_->Width(), 0);
  EXPECT_GT(bitmap_->Height(), 0);
}

}  // namespace
