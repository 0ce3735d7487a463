/*
 * Exercises the converter that turns each document frame into a movie frame. ConvertFrame opens a
 * frame and removes the previous frame's shapes, and PlaceShapes moves shapes from a list into
 * that frame at a layer. The tests then write the movie and read it back to check tag order,
 * depths and which square each tag names. The converter reaches the fixture's settings and movie
 * through pointers, and it keeps every placed shape until it is destroyed.
 */
#include "export/FrameConverter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/OutOfMemory.h"
#include "movie/HFAnimation.h"
#include "movie/HFPolygon.h"
#include "platform/hostapp/Memory.h"
#include "plugin/ExportSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SwfReader.h"

namespace {

namespace fs = std::filesystem;

// A small filled square; the fill's red byte tells the shapes apart in the movie.
HFObject* Square(std::uint8_t tag) {
  // The first point repeats at the end to close the outline, making a 200-unit square.
  const IntPoint points[] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};
  auto* shape = new HFPolygon(points, 5);
  EXPECT_NE(shape, nullptr);
  shape->SetFillColor(RGBA{tag, 0, 0, 255});
  return shape;
}

// Each square waits in the list until PlaceShapes takes it out.
ShapeList Squares(std::initializer_list<std::uint8_t> tags) {
  ShapeList list;
  for (std::uint8_t t : tags) list.Push(Square(t));
  return list;
}

// A converter initialised for a 32 x 24 movie; the test owns the movie and writes it.
class FrameConverterTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The process id in the name keeps parallel runs from writing the same file.
    path = (fs::temp_directory_path() /
            ("ravelin-converter-" + std::to_string(getpid()) + ".swf"))
               .string();
    settings.SetDefaults();
    settings.width = 32;
    settings.height = 24;
    settings.movie = movie = new HFAnimation;
    ASSERT_NE(movie, nullptr);
    converter = new FrameConverter;
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(converter->Init(&settings));
  }
  // The converter is deleted first, while the movie and settings it points at still stand.
  void TearDown() override {
    delete converter;
    delete movie;
    fs::remove(path);
    HostFixture::TearDown();
  }

  // Writes the movie and reads it back: per frame, the tags without ShowFrame.
  std::vector<std::vector<const swfread::Tag*>> WrittenFrames() {
    EXPECT_TRUE(movie->Write(HostFilename(path.c_str())));
    std::string error;
    // The returned frames point into written, a member, so FillOf and later checks can still read
    // those tags.
    EXPECT_TRUE(swfread::ReadSwfFile(path, written, error)) << error;
    return written.Frames();
  }

  // The tag codes of a frame, in order.
  std::vector<std::uint16_t> Codes(const std::vector<const swfread::Tag*>& frame) const {
    std::vector<std::uint16_t> codes;
    for (const swfread::Tag* t : frame) codes.push_back(t->code);
    return codes;
  }

  // The red byte of the fill of a defined character, which names the square.
  std::uint8_t FillOf(std::uint16_t character) const {
    // Only the first fill is read, and Square gives each shape exactly one.
    for (const swfread::Tag* t : written.TagsWithCode(swfread::kDefineShape3))
      if (t->shape.id == character) return t->shape.fills.at(0).color.r;
    ADD_FAILURE() << "no definition of " << character;
    return 0;
  }

  std::string path;
  ExportSettings settings;
  HFAnimation* movie = nullptr;
  FrameConverter* converter = nullptr;
  swfread::Movie written;
};

// One-letter names for the three tag codes keep the expected sequences short.
constexpr std::uint16_t D = swfread::kDefineShape3, P = swfread::kPlaceObject2,
                        R = swfread::kRemoveObject;

TEST_F(FrameConverterTest, ShapesArePlacedInListOrderWithTheStageKey) {
  converter->ConvertFrame(0);
  ShapeList list = Squares({10, 20, 30});
  converter->PlaceShapes(list, FrameConverter::kLayerAreas);
  // PlaceShapes empties the list and keys each shape by its layer, which is 2 for kLayerAreas.
  EXPECT_EQ(list.count, 0);
  ASSERT_EQ(converter->frameShapes.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(converter->frameShapes.data[i]->layerKey, 2);

  const auto frames = WrittenFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Codes(frames[0]), (std::vector<std::uint16_t>{D, P, D, P, D, P}));
  std::vector<std::uint8_t> byDepth(3);
  // Each PlaceObject2's depth indexes the fill of the character it places, so depths 0, 1 and 2
  // holding squares 10, 20 and 30 means list order.
  for (const swfread::Tag* t : frames[0])
    if (t->code == P) byDepth.at(t->place.depth) = FillOf(t->place.character);
  EXPECT_EQ(byDepth, (std::vector<std::uint8_t>{10, 20, 30}));
}

TEST_F(FrameConverterTest, EachFrameRemovesExactlyThePreviousFramesShapesBeforePlacingItsOwn) {
  converter->ConvertFrame(0);
  ShapeList first = Squares({10, 20});
  converter->PlaceShapes(first, FrameConverter::kLayerAreas);
  converter->ConvertFrame(1);
  ShapeList second = Squares({30});
  converter->PlaceShapes(second, FrameConverter::kLayerOutlines);
  converter->ConvertFrame(2);  // nothing placed: it only removes

  const auto frames = WrittenFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(Codes(frames[0]), (std::vector<std::uint16_t>{D, P, D, P}));
  // Frame 1 removes squares 10 and 20 first, then defines and places 30. Frame 2 places nothing
  // and only removes 30.
  EXPECT_EQ(Codes(frames[1]), (std::vector<std::uint16_t>{R, R, D, P}));
  EXPECT_EQ(Codes(frames[2]), (std::vector<std::uint16_t>{R}));
  EXPECT_EQ(FillOf(frames[1][0]->remove.character), 10);
  EXPECT_EQ(FillOf(frames[1][1]->remove.character), 20);
  EXPECT_EQ(FillOf(frames[2][0]->remove.character), 30);
  // allShapes still holds all three squares after their removal, while frameShapes is empty once
  // frame 2 has removed 30.
  EXPECT_EQ(converter->allShapes.count, 3);
  EXPECT_EQ(converter->frameShapes.count, 0);
}

TEST_F(FrameConverterTest, HigherLayerKeysLieAbove) {
  converter->ConvertFrame(0);
  // The layers are placed in an order unlike their keys, so the depths can only come from the
  // keys.
  ShapeList outlines = Squares({50});
  converter->PlaceShapes(outlines, FrameConverter::kLayerOutlines);
  ShapeList creases = Squares({40});
  converter->PlaceShapes(creases, FrameConverter::kLayerCreases);
  ShapeList areas = Squares({20});
  converter->PlaceShapes(areas, FrameConverter::kLayerAreas);
  ShapeList silhouettes = Squares({30});
  converter->PlaceShapes(silhouettes, FrameConverter::kLayerSilhouettes);

  const auto frames = WrittenFrames();
  ASSERT_EQ(frames.size(), 1u);
  std::vector<std::uint8_t> byDepth(4);
  for (const swfread::Tag* t : frames[0])
    if (t->code == P) byDepth.at(t->place.depth) = FillOf(t->place.character);
  // Areas lie lowest, then silhouettes, creases and outlines, whatever the call order.
  EXPECT_EQ(byDepth, (std::vector<std::uint8_t>{20, 30, 40, 50}));
}

TEST_F(FrameConverterTest, EveryConvertedFrameIsAMovieFrameWhateverTheStyle) {
  // 0 and 99999 are included beside the other values. Each call still adds exactly one frame,
  // empty because nothing is placed.
  const std::int32_t styles[] = {10037, 10039, 10041, 10043, 10044, 10045, 10046, 0, 99999};
  std::int32_t k = 0;
  for (std::int32_t style : styles) {
    settings.renderStyle = style;
    converter->ConvertFrame(k++);
  }
  EXPECT_EQ(movie->frameCount, k);
  const auto frames = WrittenFrames();
  EXPECT_EQ(frames.size(), static_cast<size_t>(k));
  for (const auto& frame : frames) EXPECT_TRUE(frame.empty());
}

TEST_F(FrameConverterTest, EachRasterFrameStartsWithAClearRasterAndAnEmptyMask) {
  // Init sizes both the raster and the coverage set to the settings' 32 x 24.
  EXPECT_EQ(converter->zbuffer.width, 32);
  EXPECT_EQ(converter->zbuffer.height, 24);
  EXPECT_EQ(converter->coverage.width, 32);
  EXPECT_EQ(converter->coverage.height, 24);
  settings.renderStyle = 10045;
  converter->ConvertFrame(0);
  // One raster pixel and one mask bit are dirtied in frame 0, so opening frame 1 must wipe both.
  converter->zbuffer.PlotDepth(3, 4, 1.0f, IdPair{5, 6});
  converter->coverage.Set(7, 8);
  converter->ConvertFrame(1);
  EXPECT_EQ(converter->zbuffer.DepthAt(3, 4), ZBuffer::kClearDepth);
  EXPECT_EQ(converter->zbuffer.IdEquals(3, 4, converter->zbuffer.background), 1);
  EXPECT_EQ(converter->coverage.IsSet(7, 8), 0);
}

TEST_F(FrameConverterTest, AShapeThatCannotBeKeptIsDeletedNotPlaced) {
  converter->ConvertFrame(0);
  ShapeList kept = Squares({10});
  converter->PlaceShapes(kept, FrameConverter::kLayerAreas);
  ShapeList lost = Squares({20, 30});
  // With memory out, the two new squares cannot be kept, so they must be freed rather than placed.
  // The live allocation count falling shows that they were.
  SetOutOfMemory();  // no stack takes another element
  const std::int64_t before = hostapp::LiveAllocations();
  converter->PlaceShapes(lost, FrameConverter::kLayerAreas);
  EXPECT_LT(hostapp::LiveAllocations(), before);  // the two squares are gone
  ClearOutOfMemory();
  // Only square 10 stays, so the movie holds its definition and placement alone.
  EXPECT_EQ(converter->allShapes.count, 1);
  const auto frames = WrittenFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Codes(frames[0]), (std::vector<std::uint16_t>{D, P}));
}

class FrameConverterInitTest : public HostFixture {};

TEST_F(FrameConverterInitTest, InitFailsWithoutARasterOrACoverageSet) {
  ExportSettings settings;
  settings.SetDefaults();
  struct Case {
    const char* name;
    std::int32_t width, height;
    bool hostRefusesAtConstruction;
    bool ready;
  };
  const Case cases[] = {
      {"a fitting size", 32, 24, false, true},
      {"width 0", 0, 24, false, false},
      {"negative height", 32, -1, false, false},
      {"more pixels than a raster can address", 65536, 65536, false, false},
      {"no host set for the mask (nor a bitmap)", 32, 24, true, false},
  };
  for (const Case& c : cases) {
    settings.width = c.width;
    settings.height = c.height;
    // Only the construction meets failing allocations, so Init must answer false even for a size
    // that fits.
    if (c.hostRefusesAtConstruction) hostapp::FailAllAllocations();
    FrameConverter converter;
    hostapp::ResetAllocationFaults();
    EXPECT_EQ(converter.Init(&settings), c.ready) << c.name;
  }
}

TEST_F(FrameConverterInitTest, TheConverterFreesEveryShapeItKept) {
  // Leaving the block destroys the converter before the movie and settings declared above it. The
  // count must then be back where it was, which shows the six kept squares were freed.
  const std::int64_t before = hostapp::LiveAllocations();
  {
    ExportSettings settings;
    settings.SetDefaults();
    HFAnimation movie;
    settings.movie = &movie;
    FrameConverter converter;
    ASSERT_TRUE(converter.Init(&settings));
    for (std::int32_t k = 0; k < 3; ++k) {
      converter.ConvertFrame(k);
      ShapeList list = Squares({1, 2});
      converter.PlaceShapes(list, FrameConverter::kLayerAreas);
    }
    // Three frames of two squares each leave all six in allShapes.
    EXPECT_EQ(converter.allShapes.count, 6);
  }
  EXPECT_EQ(hostapp::LiveAllocations(), before);
}

}  // namespace
