/*
 * Checks the test reader against a small valid movie and against corruptions of it, each of which
 * must be refused with an error containing a phrase naming its cause. Movie builds the valid
 * two-frame movie and lets a case append tags to the second frame. The byte-level cases copy the
 * good movie and alter a header byte or a tag-header byte. Each case builds its bytes only when
 * its make function runs inside the loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/swfkit/FCTPlaceObject2.h"
#include "platform/swfkit/FCTRemoveObject.h"
#include "platform/swfkit/FCTShowFrame.h"
#include "platform/swfkit/FDTDefineShape3.h"
#include "platform/swfkit/FTagSequence.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SwfReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class SwfReaderTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    FDT::RestartCharacterIds();
  }
};

// A definition with one edge, placed in frame 0 and removed in frame 1; `extra` adds tags at the
// end of frame 1.
Bytes Movie(const std::function<void(FTagSequence&)>& extra = {}) {
  // Ids restart here as well as in SetUp because the cases call Movie several times, and the tags
  // below name character 1 directly.
  FDT::RestartCharacterIds();
  FTagSequence seq;
  // Bounds of 0..10 by 0..0 hold the single horizontal edge of 10 units.
  auto* shape = new FDTDefineShape3(FRect{0, 10, 0, 0});
  // AddLine gives line style index 1, which the change record selects.
  shape->AddLine(FLineStyle{});
  FShapeRecChange start;
  start.hasLine = true;
  start.line = 1;
  shape->AddRecord(start);
  shape->AddRecord(FShapeRecEdgeStraight(10, 0));
  shape->AddRecord(FShapeRecEnd());
  seq.Add(shape);
  seq.Add(new FCTPlaceObject2(1, 0));
  seq.Add(new FCTShowFrame);
  // Removing depth 0 here empties it, so a second removal appended by a case finds nothing there.
  seq.Add(new FCTRemoveObject(1, 0));
  if (extra) extra(seq);
  seq.Add(new FCTShowFrame);
  FSWFStream out;
  // A refused build shows as a failure of whichever test called Movie.
  EXPECT_TRUE(seq.BuildMovie(out, 200, 200, 12));
  return Bytes(out.Data(), out.Data() + out.Size());
}

TEST_F(SwfReaderTest, ReadsAGoodMovieAndRefusesEveryCorruption) {
  const Bytes good = Movie();
  swfread::Movie movie;
  std::string error;
  ASSERT_TRUE(swfread::ReadSwf(good, movie, error)) << error;
  ASSERT_EQ(movie.Frames().size(), 2u);

  // The define tag starts at byte 20 + 2 (the frame count) = 22.
  struct Case {
    const char* what;
    std::function<Bytes()> make;
    const char* message;
  } cases[] = {
      {"wrong version", [&] { Bytes b = good; b[3] = 5; return b; }, "version 5"},
      {"length field off", [&] { Bytes b = good; b[4] += 1; return b; }, "file length field"},
      {"a byte after the End", [&] { Bytes b = good; b.push_back(0); b[4] += 1; return b; }, "after the End"},
      {"no End tag", [&] { Bytes b = good; b.resize(b.size() - 2); b[4] -= 2; return b; }, "past the end"},
      {"frame count off", [&] { Bytes b = good; b[20] = 3; return b; }, "frame count 3"},
      {"unknown tag",
       [&] {
         // Each case corrupts its own copy, so good stays intact for the later cases.
         Bytes b = good;
         const int head = (b[22] | b[23] << 8) & 0x3F;  // keep the length, make the code 33
         // Only the tag code changes: the low byte takes the code's low bits together with the
         // kept length, and the high byte takes the rest.
         b[22] = static_cast<std::uint8_t>((33 << 6 | head) & 0xFF);
         b[23] = static_cast<std::uint8_t>((33 << 6 | head) >> 8);
         return b;
       },
       "unexpected tag code 33"},
      {"removal of nothing", [] { return Movie([](FTagSequence& s) { s.Add(new FCTRemoveObject(1, 0)); }); },
       "removal of character 1"},
      {"placement of an undefined character",
       [] { return Movie([](FTagSequence& s) { s.Add(new FCTPlaceObject2(9, 4)); }); }, "undefined character 9"},
      {"placement onto an occupied depth",
       [] {
         // Two placements of character 1 at depth 2 in the same frame, so the second lands on an
         // occupied depth.
         return Movie([](FTagSequence& s) {
           s.Add(new FCTPlaceObject2(1, 2));
           s.Add(new FCTPlaceObject2(1, 2));
         });
       },
       "occupied depth 2"},
  };
  for (const Case& c : cases) {
    swfread::Movie bad;
    std::string why;
    // Every case must be refused, and its error must contain the expected phrase.
    EXPECT_FALSE(swfread::ReadSwf(c.make(), bad, why)) << c.what;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
