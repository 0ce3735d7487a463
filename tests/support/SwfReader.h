#pragma once
// A strict reader of the movies the SWF writer kit makes, for tests: it parses a file back into
// its header, tags, styles and shape records, and fails on any byte it does not expect (another
// version or tag code, a length that disagrees, non-zero padding, fields wider than needed, a
// placement of an undefined character or onto an occupied depth, a removal of nothing, bytes
// after the End tag). The error names what was wrong and where.
//
//   swfread::Movie movie;
//   std::string error;
//   ASSERT_TRUE(swfread::ReadSwf(bytes, movie, error)) << error;
//   auto frames = movie.Frames();            // the tags of each frame, ShowFrame excluded
//   const swfread::Shape& s = frames[0][0]->shape;

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swfread {

enum TagCode : std::uint16_t {
  kEnd = 0,
  kShowFrame = 1,
  kRemoveObject = 5,
  kSetBackgroundColor = 9,
  kPlaceObject2 = 26,
  kDefineShape3 = 32,
};

struct Rect {
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int bits = 0;  // the field width the file used
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
};

struct FillStyle {
  std::uint8_t type = 0;  // 0: solid, the only type the kit writes
  Color color;
};

struct LineStyle {
  std::uint16_t width = 0;
  Color color;
};

enum class RecordKind { StyleChange, StraightEdge, End };
enum class EdgeForm { General, Horizontal, Vertical };

struct ShapeRecord {
  RecordKind kind = RecordKind::End;
  // StyleChange
  bool hasMoveTo = false, hasFill0 = false, hasFill1 = false, hasLine = false;
  std::int32_t moveX = 0, moveY = 0;
  int moveBits = 0;
  std::uint32_t fill0 = 0, fill1 = 0, line = 0;
  // StraightEdge
  EdgeForm form = EdgeForm::General;
  std::int32_t dx = 0, dy = 0;
  int edgeBits = 0;  // the delta width (NumBits + 2)
};

struct Shape {
  std::uint16_t id = 0;
  Rect bounds;
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  int fillBits = 0, lineBits = 0;
  std::vector<ShapeRecord> records;  // the End record included
};

struct Matrix {
  bool hasScale = false, hasRotate = false;
  std::int32_t scaleX = 0x10000, scaleY = 0x10000, rotateSkew0 = 0, rotateSkew1 = 0;
  std::int32_t translateX = 0, translateY = 0;
};

struct Place {
  std::uint16_t depth = 0, character = 0;
  bool hasMatrix = false;
  Matrix matrix;
  bool hasClipDepth = false;
  std::uint16_t clipDepth = 0;
};

struct Remove {
  std::uint16_t character = 0, depth = 0;
};

struct Tag {
  std::uint16_t code = 0;
  std::uint32_t length = 0;  // of the body
  bool longHeader = false;
  std::size_t offset = 0;  // of the tag header in the file
  std::vector<std::uint8_t> body;
  // The decoded body, by code.
  Color background;  // SetBackgroundColor (alpha 255)
  Shape shape;       // DefineShape3
  Place place;       // PlaceObject2
  Remove remove;     // RemoveObject
};

struct Movie {
  std::uint8_t version = 0;
  std::uint32_t fileLength = 0;
  Rect frame;
  std::uint8_t rateFraction = 0, rate = 0;
  std::uint16_t frameCount = 0;
  std::vector<Tag> tags;  // in file order, ShowFrame and End included

  // The tags of each frame in order, without the ShowFrame that ends it.
  std::vector<std::vector<const Tag*>> Frames() const;
  std::vector<const Tag*> TagsWithCode(std::uint16_t code) const;
  // The definitions (DefineShape3 tags) of the shapes on show once frame `frame` has played, in
  // the order of their depths.
  std::vector<const Tag*> ShownAfterFrame(std::size_t frame) const;
};

bool ReadSwf(const std::vector<std::uint8_t>& bytes, Movie& movie, std::string& error);
bool ReadSwfFile(const std::string& path, Movie& movie, std::string& error);

}  // namespace swfread
