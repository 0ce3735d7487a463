/*
 * Checks single tags written to bytes. The cases cover the switch between short and long tag
 * headers, exact DefineShape3 output with a fill style, a line style or both, the id counter and
 * its limit, misuse asserts that leave a definition well formed, and exact placement, removal and
 * background tags. Bytes writes one tag through Write with a fresh output stream and a fresh
 * scratch stream and returns only the output. Triangle builds the shape shared by the exact-byte
 * cases.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/swfkit/FCTPlaceObject2.h"
#include "platform/swfkit/FCTRemoveObject.h"
#include "platform/swfkit/FCTSetBackgroundColor.h"
#include "platform/swfkit/FDTDefineShape3.h"
#include "tests/support/HostFixture.h"

namespace {

class TagTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Restarted so the first shape in each test gets id 1, which the id test counts from.
    FDT::RestartCharacterIds();
  }

  static std::vector<std::uint8_t> Bytes(const FTag& tag) {
    FSWFStream out, scratch;
    tag.Write(out, scratch);
    return {out.Data(), out.Data() + out.Size()};
  }
};

// A tag whose body is n zero bytes, to see where the header form changes.
class FillerTag : public FTag {
 public:
  explicit FillerTag(std::size_t n) : n_(n) {}
  // The header checks below recompute their expected bytes from this same code.
  std::uint16_t Code() const override { return 9; }
  void WriteBody(FSWFStream& out) const override {
    for (std::size_t i = 0; i < n_; ++i) out.WriteByte(0);
  }

 private:
  std::size_t n_;
};

TEST_F(TagTest, HeaderIsShortBelowSixtyThreeBytesOfBodyAndLongFromThere) {
  const auto shortTag = Bytes(FillerTag(62));
  // A body of 62 bytes fits the short header, two bytes holding code << 6 | length, so the tag is
  // 2 + 62 = 64 bytes.
  ASSERT_EQ(shortTag.size(), 64u);
  EXPECT_EQ(shortTag[0], (9 << 6 | 62) & 0xFF);
  EXPECT_EQ(shortTag[1], (9 << 6) >> 8);

  const auto longTag = Bytes(FillerTag(63));
  // At 63 the short length field holds 63 and a four-byte length of 63 follows, so the tag is 2 +
  // 4 + 63 = 69 bytes.
  ASSERT_EQ(longTag.size(), 69u);
  EXPECT_EQ(std::vector<std::uint8_t>(longTag.begin(), longTag.begin() + 6),
            (std::vector<std::uint8_t>{(9 << 6 | 63) & 0xFF, (9 << 6) >> 8, 63, 0, 0, 0}));
}

// The triangle (10, 0), (20, 20), (0, 20) in bounds 0..20, with the given styles.
FDTDefineShape3* Triangle(bool fill, bool line) {
  auto* shape = new FDTDefineShape3(FRect{0, 20, 0, 20});
  if (fill) {
    // AddFill and AddLine return the 1-based index of the style just added.
    EXPECT_EQ(shape->AddFill(FFillStyleSolid{FSwfColor::Rgba(255, 0, 0, 255)}), 1u);
  }
  if (line) {
    EXPECT_EQ(shape->AddLine(FLineStyle::Make(20, FSwfColor::Rgba(0, 0, 0, 255))), 1u);
  }
  shape->CloseStyles();
  FShapeRecChange start;
  start.hasMoveTo = true;
  // Moves to (10, 0); the three edges then run to (20, 20), (0, 20) and back to (10, 0).
  start.moveX = 10;
  start.moveY = 0;
  start.hasFill1 = true;
  start.fill1 = 1;
  start.hasLine = true;
  start.line = 1;
  shape->AddRecord(start);
  shape->AddRecord(FShapeRecEdgeStraight(10, 20));
  shape->AddRecord(FShapeRecEdgeStraight(-20, 0));
  shape->AddRecord(FShapeRecEdgeStraight(10, -20));
  shape->AddRecord(FShapeRecEnd());
  return shape;
}

TEST_F(TagTest, DefineShape3IsByteExactWithAFillALineOrBoth) {
  struct Case {
    bool fill, line;
    // One style of a kind needs 1 bit per index, and no styles need 0 bits.
    int fillBits, lineBits;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {true, false, 1, 0,
       {0x18, 0x08, 0x01, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00,
        0x10, 0x34, 0xAA, 0x07, 0x49, 0x4A, 0x68, 0x59, 0xA4, 0xAB, 0x00}},
      {false, true, 0, 1,
       {0x19, 0x08, 0x01, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x00, 0x01, 0x14, 0x00, 0x00, 0x00, 0x00,
        0xFF, 0x01, 0x34, 0xAA, 0x07, 0x49, 0x4A, 0x68, 0x59, 0xA4, 0xAB, 0x00}},
      {true, true, 1, 1,
       {0x1F, 0x08, 0x01, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x01,
        0x14, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x11, 0x34, 0xAA, 0x07, 0xA4, 0xA5, 0x34, 0x2C, 0xD2,
        0x55, 0x80, 0x00}},
  };
  for (const Case& c : cases) {
    // Restarted per case so each triangle gets id 1 and its bytes match the expected string.
    FDT::RestartCharacterIds();
    FDTDefineShape3* shape = Triangle(c.fill, c.line);
    EXPECT_EQ(shape->GetCharacterId(), 1);
    EXPECT_EQ(shape->FillBits(), c.fillBits);
    EXPECT_EQ(shape->LineBits(), c.lineBits);
    EXPECT_TRUE(shape->IsComplete());
    EXPECT_EQ(Bytes(*shape), c.bytes) << "fill " << c.fill << " line " << c.line;
    // Triangle returns a heap object that the caller deletes.
    delete shape;
  }
  // An empty console means no assert fired for any style combination.
  EXPECT_TRUE(Console().empty());
}

TEST_F(TagTest, CharacterIdsCountUpAndRestartAndRunOutAtTheSixteenBitLimit) {
  FDTDefineShape3 a(FRect{}), b(FRect{});
  EXPECT_EQ(a.GetCharacterId(), 1);
  EXPECT_EQ(b.GetCharacterId(), 2);
  FDT::RestartCharacterIds();
  FDTDefineShape3 c(FRect{});
  EXPECT_EQ(c.GetCharacterId(), 1);

  // Each loop shape takes an id and is destroyed, using up ids 2 through 0xFFFF; destroying a
  // shape does not hand its id back.
  for (int i = 2; i <= 0xFFFF; ++i) FDTDefineShape3 used(FRect{});
  FDTDefineShape3 beyond(FRect{});
  // Even with its End record, a shape without an id is not complete.
  beyond.AddRecord(FShapeRecEnd());
  EXPECT_FALSE(beyond.HasCharacterId());
  EXPECT_FALSE(beyond.IsComplete()) << "a definition without an id must never be written";
  // Restarted so the exhausted counter does not reach later tests.
  FDT::RestartCharacterIds();
}

TEST_F(TagTest, MisusedDefinitionAssertsAndStaysWellFormed) {
  FDTDefineShape3 shape(FRect{});
  shape.AddRecord(FShapeRecEnd());            // closes the styles on its own
  EXPECT_EQ(shape.AddFill(FFillStyleSolid{}), 0u);  // styles are closed
  shape.AddRecord(FShapeRecEdgeStraight(1, 1));     // after the End
  // Both misuses raise an assert and are refused, and the definition still counts as complete.
  EXPECT_TRUE(shape.IsComplete());
  EXPECT_EQ(Console().size(), 2u);
  // Each assert line begins with the FLASHASSERT prefix naming the class.
  for (const auto& line : Console()) EXPECT_EQ(line.rfind("***** FLASHASSERT *** FDTDefineShape3 ", 0), 0u);

  // An index of a kind without styles takes no bits and is no misuse; one past the styles
  // there are would name another style and is written as 0.
  FDTDefineShape3 oneLine(FRect{});
  oneLine.AddLine(FLineStyle{});
  FShapeRecChange change;
  change.hasFill1 = true;
  change.fill1 = 1;
  change.hasLine = true;
  change.line = 2;
  oneLine.AddRecord(change);
  // The out-of-range line index adds the third assert.
  EXPECT_EQ(Console().size(), 3u);
}

TEST_F(TagTest, PlacementRemovalAndBackgroundAreByteExact) {
  FCTPlaceObject2 place(7, 3);
  // With only the character and depth set, the tag is 7 bytes.
  EXPECT_EQ(Bytes(place), (std::vector<std::uint8_t>{0x85, 0x06, 0x02, 0x03, 0x00, 0x07, 0x00}));

  FCTPlaceObject2 moved(7, 3);
  FMatrix m;
  m.translateX = 1;
  m.translateY = -1;
  moved.SetMatrix(m);
  // Adding a matrix and a clip depth grows the tag from 7 to 11 bytes.
  moved.SetClipDepth(9);
  // flags: character, matrix, clip depth; matrix: no scale, no rotation, 2-bit translation 1, -1.
  EXPECT_EQ(Bytes(moved), (std::vector<std::uint8_t>{0x89, 0x06, 0x46, 0x03, 0x00, 0x07, 0x00,
                                                     0b00000100, 0b11100000, 0x09, 0x00}));

  // Removal names character 7 at depth 3, the same pair as the placement above.
  EXPECT_EQ(Bytes(FCTRemoveObject(7, 3)), (std::vector<std::uint8_t>{0x44, 0x01, 0x07, 0x00, 0x03, 0x00}));
  EXPECT_EQ(Bytes(FCTSetBackgroundColor(FSwfColor::Rgba(1, 2, 3, 4))),
            (std::vector<std::uint8_t>{0x43, 0x02, 0x01, 0x02, 0x03}));
}

}  // namespace
