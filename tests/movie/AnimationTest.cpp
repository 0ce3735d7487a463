#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movie/HFAnimationFrame.h"
#include "movie/HFPolygon.h"
#include "platform/swfkit/FDTDefineShape3.h"
#include "tests/movie/MovieFixture.h"

namespace {

class AnimationTest : public MovieFixture {
 protected:
  // A small line shape with its own start point, so every shape has a distinct definition.
  HFPolygon* NewShape(std::uint16_t key, std::int32_t at = 0) {
    const IntPoint points[] = {{at, 0}, {at + 100, 100}};
    auto* shape = new HFPolygon(points, 2);
    shape->layerKey = key;
    owned_.push_back(shape);
    return shape;
  }
  void TearDown() override {
    for (auto* s : owned_) delete s;
    MovieFixture::TearDown();
  }
  std::vector<HFPolygon*> owned_;
};

TEST_F(AnimationTest, FrameOnANewMovieMakesEveryFrameUpToIt) {
  HFAnimation movie;
  ASSERT_NE(movie.Frame(5), nullptr);
  EXPECT_EQ(movie.frameCount, 6);
  EXPECT_NE(movie.Frame(12), nullptr) << "the table holds index + 8 frames";
  EXPECT_EQ(movie.frameCount, 13);
  EXPECT_EQ(movie.Frame(2), movie.Frame(2));
  EXPECT_EQ(movie.frameCount, 13);
  EXPECT_EQ(movie.Frame(-1), nullptr);

  HFAnimation six;
  six.Frame(5);
  const auto read = WriteAndRead(six);
  EXPECT_EQ(read.frameCount, 6);
  EXPECT_EQ(read.TagsWithCode(swfread::kShowFrame).size(), 6u);
  EXPECT_EQ(six.frameCount, 0) << "a written movie holds no frames";
}

TEST_F(AnimationTest, DepthsFollowTheKeyThenFirstPlacementThenPlacementOrder) {
  struct Case {
    std::vector<std::uint16_t> keys;  // placed in this order, all in frame 0
    std::vector<int> depths;          // the depth each gets
  } cases[] = {
      {{5, 2}, {1, 0}},
      {{3, 3, 3}, {0, 1, 2}},
      {{4, 2, 4, 1, 2}, {3, 1, 4, 0, 2}},
  };
  for (const Case& c : cases) {
    FDT::RestartCharacterIds();
    HFAnimation movie;
    for (std::size_t i = 0; i < c.keys.size(); ++i)
      movie.Frame(0)->AddObject(NewShape(c.keys[i], static_cast<std::int32_t>(i) * 200));
    EXPECT_EQ(PlacementDepths(WriteAndRead(movie)), c.depths);
  }
}

TEST_F(AnimationTest, RepeatedPlacementsStackInTimeAndRemovalsTakeTheirPlacementsDepth) {
  HFAnimation movie;
  HFPolygon* a = NewShape(2, 0);
  HFPolygon* b = NewShape(2, 300);
  HFPolygon* top = NewShape(5, 600);
  movie.Frame(0)->SetBackgroundColor(1, 2, 3);
  movie.Frame(0)->AddObject(a);
  movie.Frame(0)->AddObject(top);
  movie.Frame(1)->RemoveObject(a);
  movie.Frame(1)->RemoveObject(top);
  movie.Frame(1)->AddObject(b);
  movie.Frame(1)->AddObject(a);
  movie.Frame(2)->RemoveObject(b);
  movie.Frame(2)->RemoveObject(a);
  const auto read = WriteAndRead(movie);
  // Key 2: a (first placed), a again, then b; key 5 above them all.
  EXPECT_EQ(PlacementDepths(read), (std::vector<int>{0, 3, 2, 1}));
  const auto frames = read.Frames();
  ASSERT_EQ(frames.size(), 3u);
  const auto place = read.TagsWithCode(swfread::kPlaceObject2);
  const auto removes = read.TagsWithCode(swfread::kRemoveObject);
  ASSERT_EQ(removes.size(), 4u);
  EXPECT_EQ(removes[0]->remove.depth, place[0]->place.depth);  // a, placed in frame 0
  EXPECT_EQ(removes[1]->remove.depth, place[1]->place.depth);  // top
  EXPECT_EQ(removes[2]->remove.depth, place[2]->place.depth);  // b, placed in frame 1
  EXPECT_EQ(removes[3]->remove.depth, place[3]->place.depth);  // a, placed again in frame 1
  EXPECT_EQ(frames[0][0]->background, (swfread::Color{1, 2, 3, 255}));
}

TEST_F(AnimationTest, MovieHeaderCarriesSizeAndRateAndTheIdsStartAgain) {
  HFAnimation movie;
  movie.width = 320 * 20;
  movie.height = 240 * 20;
  movie.rate = 12;
  movie.Frame(0)->AddObject(NewShape(2));
  const auto read = WriteAndRead(movie);
  EXPECT_EQ(read.frame.xmax, 6400);
  EXPECT_EQ(read.frame.ymax, 4800);
  EXPECT_EQ(read.frame.bits, 17);
  EXPECT_EQ(read.rateFraction, 0);
  EXPECT_EQ(read.rate, 12);
  EXPECT_EQ(FDTDefineShape3(FRect{}).GetCharacterId(), 1);
}

TEST_F(AnimationTest, UnwritableFileReleasesTheFramesAndKeepsTheIdsGoing) {
  HFAnimation movie;
  movie.Frame(0)->AddObject(NewShape(2));
  const std::string path = PathOf("no/such/dir/movie.swf");
  EXPECT_FALSE(movie.Write(HostFilename(path.c_str())));
  EXPECT_EQ(movie.frameCount, 0);
  EXPECT_EQ(FDTDefineShape3(FRect{}).GetCharacterId(), 2);
}

TEST_F(AnimationTest, FramesPastTheFormatsLastAreRefused) {
  HFAnimation movie;
  EXPECT_EQ(movie.Frame(65535), nullptr);
  EXPECT_EQ(movie.frameCount, 0);
  ASSERT_EQ(Console().size(), 1u);
  EXPECT_EQ(Console()[0], "SWF movie: more than 65535 frames; the movie is cut to its first 65535 frames");
  ASSERT_NE(movie.Frame(65534), nullptr);
  EXPECT_EQ(WriteAndRead(movie).frameCount, 65535);
}

TEST_F(AnimationTest, RunningOutOfCharacterIdsCutsTheMovieBeforeThatFrame) {
  HFAnimation movie;
  movie.Frame(0)->AddObject(NewShape(2, 0));
  movie.Frame(1)->AddObject(NewShape(2, 300));
  for (int id = 3; id <= 0xFFFF; ++id) FDTDefineShape3 used(FRect{});
  HFPolygon* late = NewShape(2, 600);
  movie.Frame(2)->AddObject(late);
  EXPECT_FALSE(late->defined);
  movie.Frame(3)->AddObject(NewShape(2, 900));
  ASSERT_EQ(Console().size(), 1u);
  EXPECT_EQ(Console()[0],
            "SWF movie: no character id left for another shape (at most 65535 per movie); the movie is cut "
            "to its first 2 frames");
  const auto read = WriteAndRead(movie);
  EXPECT_EQ(read.frameCount, 2);
  EXPECT_EQ(read.TagsWithCode(swfread::kDefineShape3).size(), 2u);
}

// With the limit passed in frame 0 no frame is left: no file is written, one that is there stays,
// and the next movie has every id again.
TEST_F(AnimationTest, AMovieCutBeforeItsFirstFrameIsNotWritten) {
  HFAnimation movie;
  for (int id = 1; id <= 0xFFFF; ++id) FDTDefineShape3 used(FRect{});
  movie.Frame(0)->AddObject(NewShape(2));
  EXPECT_TRUE(movie.IsCut());
  const std::string path = PathOf("movie.swf");
  std::ofstream(path) << "old";
  EXPECT_FALSE(movie.Write(HostFilename(path.c_str())));
  EXPECT_EQ(Console().back(), "SWF movie: the first frame alone passes a limit of the format; nothing written");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(movie.frameCount, 0);
  EXPECT_EQ(FDTDefineShape3(FRect{}).GetCharacterId(), 1);
}

// An export that stopped in a frame leaves that frame out: the movie ends on the frame before,
// still showing its shapes. Stopped in frame 0 it has no frame: nothing is written, a file there
// stays, and the next movie has every id again.
TEST_F(AnimationTest, AMovieEndedBeforeAFrameLeavesThatFrameOut) {
  HFAnimation movie;
  HFPolygon* first = NewShape(2, 0);
  movie.Frame(0)->AddObject(first);
  movie.Frame(1)->RemoveObject(first);  // frame 1 was cut short before its shapes came
  movie.EndBefore(1);
  EXPECT_FALSE(movie.IsCut());
  EXPECT_EQ(movie.FramesToWrite(), 1);
  const auto read = WriteAndRead(movie);
  EXPECT_EQ(read.frameCount, 1);
  EXPECT_EQ(read.TagsWithCode(swfread::kPlaceObject2).size(), 1u);
  EXPECT_TRUE(read.TagsWithCode(swfread::kRemoveObject).empty());

  HFAnimation none;
  none.Frame(0)->AddObject(NewShape(2, 300));
  none.EndBefore(0);
  const std::string path = PathOf("movie.swf");
  std::ofstream(path) << "old";
  ClearConsole();
  EXPECT_FALSE(none.Write(HostFilename(path.c_str())));
  EXPECT_TRUE(Console().empty());  // the stop was the caller's, who says why
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(FDTDefineShape3(FRect{}).GetCharacterId(), 1);
}

TEST_F(AnimationTest, RunningOutOfDepthsCutsTheMovieBeforeThatFrame) {
  HFAnimation movie;
  HFPolygon* shape = NewShape(2);
  for (std::size_t i = 0; i < HFAnimation::kMaxPlacements - 1; ++i) movie.Frame(0)->AddObject(shape);
  movie.Frame(1)->AddObject(shape);  // the last depth
  movie.Frame(1)->AddObject(shape);
  movie.Frame(2)->AddObject(shape);
  ASSERT_EQ(Console().size(), 1u);
  EXPECT_EQ(Console()[0], "SWF movie: more than 65535 placements; the movie is cut to its first 1 frame");
  const auto read = WriteAndRead(movie);
  EXPECT_EQ(read.frameCount, 1);
  EXPECT_EQ(read.TagsWithCode(swfread::kPlaceObject2).size(), HFAnimation::kMaxPlacements - 1);
}

}  // namespace
