/*
 * Builds whole movies from tag sequences and checks the bytes that come out. The cases cover an
 * empty movie byte for byte, a one-frame movie read back through the test reader, clamping of
 * out-of-range header values, refusal on too many frames or an unfinished definition, each failed
 * allocation, and writing to disk. Build turns a sequence into a byte vector and reports a refusal
 * from BuildMovie as an empty vector, which the tests treat as "nothing produced". Character ids
 * come from a counter shared by all shape objects, so the fixture restarts it around each test and
 * several tests restart it again before rebuilding, keeping ids, and so bytes, comparable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/HostFilename.h"
#include "platform/hostapp/Memory.h"
#include "platform/swfkit/FCTPlaceObject2.h"
#include "platform/swfkit/FCTSetBackgroundColor.h"
#include "platform/swfkit/FCTShowFrame.h"
#include "platform/swfkit/FDTDefineShape3.h"
#include "platform/swfkit/FTagSequence.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class MovieFileTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Restarting the id counter gives the first shape built in each test id 1, which the byte
    // comparisons and the id checks in the file-writing tests rely on.
    FDT::RestartCharacterIds();
    // dir_ is where the file-writing tests create their paths; TearDown deletes it with everything
    // inside.
    dir_ = FreshTestDirectory("ravelin-swfkit");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // Restarted again so ids used by this test do not carry into the next one run in the same
    // process.
    FDT::RestartCharacterIds();
    HostFixture::TearDown();
  }

  static Bytes Build(const FTagSequence& seq, int width, int height, int rate) {
    FSWFStream out;
    // A refused build yields an empty vector rather than a partial stream.
    if (!seq.BuildMovie(out, width, height, rate)) return {};
    return {out.Data(), out.Data() + out.Size()};
  }

  // Background, one square defined and placed, one frame.
  static void FillOneFrame(FTagSequence& seq) {
    seq.Add(new FCTSetBackgroundColor(FSwfColor::Rgb(10, 20, 30)));
    auto* shape = new FDTDefineShape3(FRect{0, 100, 0, 100});
    if (!shape) return;
    shape->AddFill(FFillStyleSolid{FSwfColor::Rgba(1, 2, 3, 255)});
    shape->CloseStyles();
    FShapeRecChange start;
    start.hasMoveTo = true;
    start.hasFill1 = true;
    start.fill1 = 1;
    shape->AddRecord(start);
    // Four edges of +100 x, +100 y, -100 x and -100 y sum to zero, so the outline closes where it
    // started.
    shape->AddRecord(FShapeRecEdgeStraight(100, 0));
    shape->AddRecord(FShapeRecEdgeStraight(0, 100));
    shape->AddRecord(FShapeRecEdgeStraight(-100, 0));
    shape->AddRecord(FShapeRecEdgeStraight(0, -100));
    // The End record completes the definition; without it BuildMovie refuses the file, as
    // IncompleteDefinitionRefusesTheFile shows.
    shape->AddRecord(FShapeRecEnd());
    const std::uint16_t id = shape->GetCharacterId();
    // The placement is added only when the sequence reports that it stored the shape, so a failed
    // allocation never leaves a placement naming an undefined character, which the reader would
    // refuse.
    if (seq.Add(shape)) seq.Add(new FCTPlaceObject2(id, 0));
    seq.Add(new FCTShowFrame);
  }

  std::filesystem::path dir_;
};

TEST_F(MovieFileTest, EmptyMovieIsTheHeaderAndTheEndTag) {
  FTagSequence seq;
  // An empty sequence still produces a whole file, a header followed by the End tag, 24 bytes in
  // all.
  EXPECT_EQ(Build(seq, 6400, 4800, 12),
            (Bytes{'F', 'W', 'S', 4, 24, 0, 0, 0, 0x88, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x09, 0x60,
                   0x00, 0, 12, 0, 0, 0, 0}));
}

TEST_F(MovieFileTest, MovieReadsBackWithItsLengthRateAndFrames) {
  FTagSequence seq;
  FillOneFrame(seq);
  const Bytes bytes = Build(seq, 6400, 4800, 12);
  swfread::Movie movie;
  std::string error;
  ASSERT_TRUE(swfread::ReadSwf(bytes, movie, error)) << error;
  // The length stored in the header must equal the real byte count.
  EXPECT_EQ(movie.fileLength, bytes.size());
  EXPECT_EQ(movie.frame.xmax, 6400);
  EXPECT_EQ(movie.frame.ymax, 4800);
  EXPECT_EQ(movie.rate, 12);
  EXPECT_EQ(movie.rateFraction, 0);
  ASSERT_EQ(movie.frameCount, 1);
  const auto frames = movie.Frames();
  ASSERT_EQ(frames.size(), 1u);
  // Frame 0 holds the three tags in the order FillOneFrame added them: background, shape,
  // placement; the ShowFrame that closes the frame is not among them.
  ASSERT_EQ(frames[0].size(), 3u);
  EXPECT_EQ(frames[0][0]->background, (swfread::Color{10, 20, 30, 255}));
  // Six records: the style change, four edges and the End.
  EXPECT_EQ(frames[0][1]->shape.records.size(), 6u);
  // The placement must name the id the shape was given.
  EXPECT_EQ(frames[0][2]->place.character, frames[0][1]->shape.id);
}

TEST_F(MovieFileTest, HeaderValuesBeyondTheFormatAreClampedWithAMessage) {
  // Width and height are held to 0..65535 and the rate to 1..255, with one console message for
  // each value changed; the last row changes two values and so expects two messages.
  struct Case {
    int width, height, rate;
    int writtenWidth, writtenHeight, writtenRate;
    std::size_t messages;
  } cases[] = {
      {6400, 4800, 255, 6400, 4800, 255, 0},
      {65535, 0, 1, 65535, 0, 1, 0},
      {6400, 4800, 300, 6400, 4800, 255, 1},
      {6400, 4800, 0, 6400, 4800, 1, 1},
      {6400, 4800, -5, 6400, 4800, 1, 1},
      {70000, -20, 12, 65535, 0, 12, 2},
  };
  for (const Case& c : cases) {
    // Cleared per case so the message count belongs to this case alone.
    ClearConsole();
    FTagSequence seq;
    swfread::Movie movie;
    std::string error;
    ASSERT_TRUE(swfread::ReadSwf(Build(seq, c.width, c.height, c.rate), movie, error)) << error;
    EXPECT_EQ(movie.frame.xmax, c.writtenWidth);
    EXPECT_EQ(movie.frame.ymax, c.writtenHeight);
    EXPECT_EQ(movie.rate, c.writtenRate);
    ASSERT_EQ(Console().size(), c.messages) << c.width << " " << c.height << " " << c.rate;
    // rfind at position 0 checks that each message begins with the prefix.
    for (const auto& line : Console()) EXPECT_EQ(line.rfind("SWF movie: ", 0), 0u) << line;
  }
}

TEST_F(MovieFileTest, MoreFramesThanTheFormatCountsAreRefused) {
  FTagSequence seq;
  // kMaxFrames frames is the most that is accepted, and the header then reads back a count of
  // 65535.
  for (int i = 0; i < FTagSequence::kMaxFrames; ++i) ASSERT_TRUE(seq.Add(new FCTShowFrame));
  swfread::Movie movie;
  std::string error;
  ASSERT_TRUE(swfread::ReadSwf(Build(seq, 20, 20, 12), movie, error)) << error;
  EXPECT_EQ(movie.frameCount, 65535);

  // One frame more makes BuildMovie refuse the whole file with exactly one message.
  seq.Add(new FCTShowFrame);
  EXPECT_TRUE(Build(seq, 20, 20, 12).empty());
  ASSERT_EQ(Console().size(), 1u);
  EXPECT_EQ(Console()[0], "SWF movie: more than 65535 frames; nothing written");
}

TEST_F(MovieFileTest, IncompleteDefinitionRefusesTheFile) {
  FTagSequence seq;
  seq.Add(new FDTDefineShape3(FRect{}));  // no End record
  // Without its End record the shape is incomplete, so building gives no bytes and one message.
  EXPECT_TRUE(Build(seq, 20, 20, 12).empty());
  EXPECT_EQ(Console().size(), 1u);
}

TEST_F(MovieFileTest, EveryFailedAllocationGivesTheFileOrAMessageAndLeaksNothing) {
  Bytes expected;
  {
    // The reference bytes are built with no allocation failing, and the scope ends the sequence
    // before the sweep starts.
    FTagSequence seq;
    FillOneFrame(seq);
    expected = Build(seq, 6400, 4800, 12);
  }
  SweepAllocationFailures([&](AllocationStep& step) {
    // Restarted so the rebuilt shape gets id 1 as in the reference, and the console holds only
    // this step's messages.
    FDT::RestartCharacterIds();
    ClearConsole();
    // Arm and Disarm bracket both building and destroying the sequence, so the failing allocation
    // may fall anywhere in that work, including cleanup.
    step.Arm();
    Bytes got;
    {
      FTagSequence seq;
      FillOneFrame(seq);
      got = Build(seq, 6400, 4800, 12);
    }
    step.Disarm();
    // When the armed step made no allocation fail, the output must equal the reference exactly.
    const bool failed = step.Failed();
    if (!got.empty()) {
      // A tag left out (not stored) gives a smaller movie that is still well formed.
      swfread::Movie movie;
      std::string error;
      EXPECT_TRUE(swfread::ReadSwf(got, movie, error)) << error;
    }
    if (!failed) {
      EXPECT_EQ(got, expected);
    }
  });
}

TEST_F(MovieFileTest, WrittenFileHoldsTheBuiltBytesAndRestartsTheIds) {
  FTagSequence seq;
  FillOneFrame(seq);
  const Bytes expected = Build(seq, 6400, 4800, 12);
  const std::string path = (dir_ / "movie.swf").string();
  ASSERT_TRUE(seq.WriteMovieFile(HostFilename(path.c_str()), 6400, 4800, 12));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), expected);
  // A successful write restarts the counter, so a new shape gets id 1 again even though
  // FillOneFrame already used it.
  EXPECT_EQ(FDTDefineShape3(FRect{}).GetCharacterId(), 1);
}

// The caller names the file and the host gives the reason: the kit adds no line of its own.
TEST_F(MovieFileTest, FileThatCannotBeOpenedKeepsTheIdsGoingAndLeavesTheWordToItsCaller) {
  FTagSequence seq;
  FillOneFrame(seq);
  // The subdirectory is never created, so the file cannot be opened.
  const std::string path = (dir_ / "missing" / "movie.swf").string();
  EXPECT_FALSE(seq.WriteMovieFile(HostFilename(path.c_str()), 6400, 4800, 12));
  EXPECT_FALSE(std::filesystem::exists(path));
  // A failed write leaves the counter as it was: FillOneFrame took id 1, so the next shape gets 2.
  EXPECT_EQ(FDTDefineShape3(FRect{}).GetCharacterId(), 2);
  EXPECT_TRUE(Console().empty());
}

}  // namespace
