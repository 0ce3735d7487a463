/*
 * Checks the movie writer's bit stream against exact bits and bytes: bit counts,
 * most-significant-first packing with little-endian words, signed groups behind a 5-bit width,
 * RECTs, straight-edge records and failed growth. Each test builds a fresh FSWFStream; BitString
 * pads it to the byte so bits compare as text. HostFixture supplies Console, where a clamped value
 * shows up as an assertion line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/swfkit/FRect.h"
#include "platform/swfkit/FSWFStream.h"
#include "platform/swfkit/FShapeRecords.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"

namespace {

class BitStreamTest : public HostFixture {};

// A copy of the stream's bytes, so they compare with a vector literal.
std::vector<std::uint8_t> Bytes(const FSWFStream& s) { return {s.Data(), s.Data() + s.Size()}; }

// The stream's bits as '0' and '1', after padding to the byte.
std::string BitString(FSWFStream& s) {
  s.Align();
  std::string bits;
  for (std::size_t i = 0; i < s.Size(); ++i)
    for (int b = 7; b >= 0; --b) bits += ((s.Data()[i] >> b) & 1) ? '1' : '0';
  return bits;
}

TEST(BitCounts, AreTheFewestBitsThatHoldTheValue) {
  struct Case {
    std::int32_t v;
    int unsignedBits, signedBits;
  } cases[] = {
      {0, 0, 0},       {1, 1, 2},       {-1, 32, 1},     {2, 2, 3},
      {-2, 32, 2},     {127, 7, 8},     {-128, 32, 8},   {128, 8, 9},
      {65535, 16, 17}, {-65536, 32, 17}, {FSWFStream::kMaxField, 30, 31},
  };
  // Casting a negative to unsigned sets its top bit, so every negative case needs 32 unsigned
  // bits.
  for (const Case& c : cases) {
    EXPECT_EQ(FSWFStream::SignedBitCount(c.v), c.signedBits) << c.v;
    EXPECT_EQ(FSWFStream::UnsignedBitCount(static_cast<std::uint32_t>(c.v)), c.unsignedBits) << c.v;
  }
}

TEST_F(BitStreamTest, PacksFieldsMostSignificantBitFirstAndPadsWithZeros) {
  FSWFStream s;
  s.WriteBits(0b101, 3);
  s.WriteSigned(-1, 2);
  s.WriteBits(0x1FF, 9);
  s.WriteByte(0xAB);  // aligns first
  s.WriteWord(0x1234);
  s.WriteDWord(0x89ABCDEF);
  EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{0b10111111, 0b11111100, 0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}));
}

TEST_F(BitStreamTest, SignedGroupTakesTheWidestValueAndClampsWhatNoWidthHolds) {
  FSWFStream s;
  const std::int32_t v[2] = {3, -4};  // 3 bits each
  s.WriteSignedGroup(v, 2);
  // A 5-bit width of 3, then 3 and -4 in 3 bits each, then zeros up to 16 bits.
  EXPECT_EQ(BitString(s), "00011" "011" "100" "00000");

  FSWFStream wide;
  const std::int32_t huge[1] = {0x7FFFFFFF};
  wide.WriteSignedGroup(huge, 1);
  // 0x7FFFFFFF needs 32 signed bits, more than a 5-bit width can announce, so the stream reports
  // it on the console.
  EXPECT_EQ(BitString(wide).substr(0, 5), "11111");  // 31 bits, the most a width announces
  ASSERT_FALSE(Console().empty());
  // rfind at 0 checks that the first console line starts with this prefix.
  EXPECT_EQ(Console()[0].rfind("***** FLASHASSERT *** FSWFStream ", 0), 0u);
}

TEST_F(BitStreamTest, RectOfTheMovieFrameUsesSeventeenBitFields) {
  FSWFStream s;
  FRect{0, 6400, 0, 4800}.Write(s, 17);
  EXPECT_EQ(Bytes(s), (std::vector<std::uint8_t>{0x88, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x09, 0x60, 0x00}));
}

TEST_F(BitStreamTest, StraightEdgesTakeTheirFormAndFewestBits) {
  struct Case {
    std::int32_t dx, dy;
    const char* bits;
  } cases[] = {
      {1, 0, "1100000001"},                                         // horizontal, 2 bits
      {-2, 0, "1100000010"},                                        // horizontal, negative
      {0, -1, "1100000111"},                                        // vertical
      {0, 0, "1100000000"},                                         // zero length: horizontal
      {3, -2, "1100011011110"},                                     // general, 3 bits
      {65535, 0, "1111110001111111111111111"},                      // 17 bits, the widest
      {-65536, 1, "11111111000000000000000000000000000000001"},     // general, 17 bits
  };
  for (const Case& c : cases) {
    FSWFStream s;
    FShapeRecEdgeStraight(c.dx, c.dy).Write(s);
    const std::string bits = BitString(s);
    EXPECT_EQ(bits.substr(0, std::string(c.bits).size()), c.bits) << c.dx << ", " << c.dy;
    // Only the leading bits are compared above; everything after them must be zero padding.
    EXPECT_EQ(bits.find('1', std::string(c.bits).size()), std::string::npos) << "padding";
  }
}

TEST_F(BitStreamTest, EdgeBeyondSeventeenBitsIsSplitIntoPiecesThatEndAtTheSamePoint) {
  FSWFStream s;
  // 200001 needs 19 signed bits, beyond the 17 an edge allows.
  FShapeRecEdgeStraight(200001, -3).Write(s);
  const std::string bits = BitString(s);
  // Four general pieces of 17 bits: 50000 (or 50001) along x, 0 or -1 along y, adding up.
  std::size_t at = 0;
  std::int64_t sumX = 0, sumY = 0;
  for (int piece = 0; piece < 4; ++piece) {
    // Each piece starts with the edge and straight bits, then 4 bits holding the width minus 2.
    ASSERT_EQ(bits.substr(at, 2), "11");
    const int n = std::stoi(bits.substr(at + 2, 4), nullptr, 2) + 2;
    at += 6;
    auto field = [&](int width) {
      std::int64_t v = std::stoll(bits.substr(at, width), nullptr, 2);
      // A leading 1 marks a negative field; subtracting 2^width sign-extends it, so the 3 bits 110
      // give 6 - 8 = -2.
      if (bits[at] == '1') v -= std::int64_t{1} << width;
      at += width;
      return v;
    };
    if (bits[at++] == '1') {
      sumX += field(n);
      sumY += field(n);
    } else {
      // After a 0 general flag a 0 means horizontal; a vertical piece fails here.
      ASSERT_EQ(bits[at++], '0') << "only horizontal pieces besides general ones";
      sumX += field(n);
    }
    EXPECT_LE(n, 17);
  }
  EXPECT_EQ(sumX, 200001);
  EXPECT_EQ(sumY, -3);
  // After the four pieces only padding may remain.
  EXPECT_EQ(bits.find('1', at), std::string::npos);
}

TEST_F(BitStreamTest, FailedGrowthIsReportedAndRewindClearsIt) {
  FSWFStream s;
  // With every allocation failing, the first write cannot grow the stream and marks it failed.
  hostapp::FailAllAllocations();
  s.WriteByte(1);
  EXPECT_TRUE(s.Failed());
  hostapp::ResetAllocationFaults();
  // Rewind clears the failure, so the next write succeeds and the stream holds just that byte.
  s.Rewind();
  s.WriteByte(1);
  EXPECT_FALSE(s.Failed());
  EXPECT_EQ(s.Size(), 1u);
}

}  // namespace
