/*
 * Parses a movie's bytes strictly and throws Failure, with a file offset, at the first thing it
 * does not expect; ReadSwf turns that into false and a message. ReadMovie reads the header, then
 * each tag's header, copies the body and decodes the copy with its own Bits reader, whose base is
 * the body's file offset, so every message names a place in the file. Once the End tag is read,
 * CheckDisplayList replays the tags to check definitions, placements and removals. The Movie
 * methods work on the parsed tags and check nothing.
 */
#include "tests/support/SwfReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

namespace swfread {
namespace {

// The only exception the reader throws; ReadSwf catches just this type, so any other exception
// passes out of it.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what, std::size_t offset) {
  throw Failure(what + " (at byte " + std::to_string(offset) + ")");
}

// Bits an unsigned value needs: 0 for 0, 3 for 5 (binary 101), 32 for any value with its top bit
// set.
int UnsignedBits(std::uint32_t v) {
  int n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// Sign bit included; a negative is complemented first, so -4 becomes 3, which needs 2 bits, giving
// 3. Zero needs none, and SB reads a 0-bit field back as 0.
int SignedBits(std::int32_t v) {
  if (v == 0) return 0;
  return UnsignedBits(v < 0 ? ~static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v)) + 1;
}

// Reads bytes and MSB-first bit fields from [begin, end) of the file; `base` is the file offset
// of begin, for the messages.
class Bits {
 public:
  Bits(const std::uint8_t* data, std::size_t size, std::size_t base)
      : data_(data), size_(size), base_(base) {}

  std::size_t Offset() const { return base_ + pos_; }
  // True only when every byte is consumed and no partly read byte is pending.
  bool AtEnd() const { return pos_ == size_ && bit_ == 0; }

  // bit_ counts the bits already taken from data_[pos_], so a field can start mid-byte and span
  // bytes; n of 0 reads nothing and returns 0.
  std::uint32_t UB(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= size_) Fail("bit field runs past the end", Offset());
      v = (v << 1) | ((data_[pos_] >> (7 - bit_)) & 1u);
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    return v;
  }

  // Sign-extends from bit n-1: with n = 3, the bits 100 have that bit set, so every higher bit is
  // set too, giving -4. A 32-bit field needs no extension.
  std::int32_t SB(int n) {
    if (n == 0) return 0;
    const std::uint32_t v = UB(n);
    if (n < 32 && (v >> (n - 1)) & 1u) return static_cast<std::int32_t>(v | ~((1u << n) - 1));
    return static_cast<std::int32_t>(v);
  }

  // Padding up to the byte must be zero.
  void Align() {
    if (bit_ == 0) return;
    // Taken before reading, so the message points at the padding itself.
    const std::size_t at = Offset();
    if (UB(8 - bit_) != 0) Fail("padding bits are not zero", at);
  }

  // Aligns first, so a byte after bit fields starts at the next whole byte.
  std::uint8_t U8() {
    Align();
    if (pos_ >= size_) Fail("byte runs past the end", Offset());
    return data_[pos_++];
  }
  std::uint16_t U16() {
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t lo = U16();
    return lo | (static_cast<std::uint32_t>(U16()) << 16);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t base_;
  std::size_t pos_ = 0;
  int bit_ = 0;
};

// A group of signed fields behind a 5-bit width, which must be the fewest bits that hold them
// (at least minBits) unless exactBits is given.
std::vector<std::int32_t> SignedGroup(Bits& in, int count, const char* what, int exactBits = -1) {
  // Kept so that a width error points at the 5-bit width, not past the fields.
  const std::size_t at = in.Offset();
  const int bits = static_cast<int>(in.UB(5));
  std::vector<std::int32_t> v;
  int need = 0;
  for (int i = 0; i < count; ++i) {
    v.push_back(in.SB(bits));
    need = std::max(need, SignedBits(v.back()));
  }
  // With exactBits the width must equal it; otherwise it must equal the widest field. Fields 3 and
  // -4 need 3 bits each, so a width of 4 fails here.
  if (exactBits >= 0 ? bits != exactBits : bits != need)
    Fail(std::string(what) + " uses " + std::to_string(bits) + " bits, expected " +
             std::to_string(exactBits >= 0 ? exactBits : need),
         at);
  return v;
}

Rect ReadRect(Bits& in, const char* what, int exactBits = -1) {
  Rect r;
  const std::size_t at = in.Offset();
  const auto v = SignedGroup(in, 4, what, exactBits);
  r.xmin = v[0];
  r.xmax = v[1];
  r.ymin = v[2];
  r.ymax = v[3];
  // The width the file used: exactBits when given, otherwise the widest field, which SignedGroup
  // has already required the width to equal.
  r.bits = static_cast<int>(std::max(exactBits, 0));
  if (exactBits < 0)
    for (std::int32_t x : v) r.bits = std::max(r.bits, SignedBits(x));
  // Equal bounds pass; only a minimum above its maximum fails.
  if (r.xmin > r.xmax || r.ymin > r.ymax) Fail(std::string(what) + " is inverted", at);
  in.Align();
  return r;
}

Color ReadColor(Bits& in, bool alpha) {
  Color c;
  c.r = in.U8();
  c.g = in.U8();
  c.b = in.U8();
  c.a = alpha ? in.U8() : 255;
  return c;
}

// 0xFF is an escape followed by a 16-bit count, which must then be at least 255, a count the
// single byte could not hold.
std::size_t StyleCount(Bits& in) {
  std::size_t n = in.U8();
  if (n == 0xFF) {
    const std::size_t at = in.Offset();
    n = in.U16();
    if (n < 0xFF) Fail("extended style count below 255", at);
  }
  return n;
}

// Index 0 means no style and 1..count name styles from 1, so index == count passes and count + 1
// fails.
std::uint32_t StyleIndex(Bits& in, int bits, std::size_t count, const char* what) {
  const std::size_t at = in.Offset();
  const std::uint32_t index = in.UB(bits);
  if (index > count) Fail(std::string(what) + " index " + std::to_string(index) + " names no style", at);
  return index;
}

void ReadShape(Bits& in, Shape& s) {
  s.id = in.U16();
  if (s.id == 0) Fail("character id 0", in.Offset());
  s.bounds = ReadRect(in, "shape bounds");
  const std::size_t fills = StyleCount(in);
  for (std::size_t i = 0; i < fills; ++i) {
    FillStyle f;
    const std::size_t at = in.Offset();
    f.type = in.U8();
    if (f.type != 0) Fail("fill style type " + std::to_string(f.type) + " is not solid", at);
    f.color = ReadColor(in, true);
    s.fills.push_back(f);
  }
  const std::size_t lines = StyleCount(in);
  for (std::size_t i = 0; i < lines; ++i) {
    LineStyle l;
    l.width = in.U16();
    l.color = ReadColor(in, true);
    s.lines.push_back(l);
  }
  const std::size_t at = in.Offset();
  // The style indices in the records use these widths, so each must be the fewest bits for its
  // count: 3 fills need 2 bits, no fills 0.
  s.fillBits = static_cast<int>(in.UB(4));
  s.lineBits = static_cast<int>(in.UB(4));
  if (s.fillBits != UnsignedBits(static_cast<std::uint32_t>(fills)) ||
      s.lineBits != UnsignedBits(static_cast<std::uint32_t>(lines)))
    Fail("style index widths do not match the style counts", at);
  for (;;) {
    ShapeRecord r;
    const std::size_t recordAt = in.Offset();
    // A first bit of 1 marks an edge; the second then tells straight (1) from curved (0), and only
    // straight edges are accepted.
    if (in.UB(1) == 1) {
      if (in.UB(1) != 1) Fail("curved edge", recordAt);
      r.kind = RecordKind::StraightEdge;
      // The 4-bit field holds the width minus 2, so widths run from 2 to 17.
      r.edgeBits = static_cast<int>(in.UB(4)) + 2;
      if (in.UB(1) == 1) {
        r.form = EdgeForm::General;
        r.dx = in.SB(r.edgeBits);
        r.dy = in.SB(r.edgeBits);
        // An edge along an axis must use the vertical or horizontal form instead.
        if (r.dx == 0 || r.dy == 0) Fail("general edge that is horizontal or vertical", recordAt);
      } else if (in.UB(1) == 1) {
        r.form = EdgeForm::Vertical;
        r.dy = in.SB(r.edgeBits);
        if (r.dy == 0) Fail("vertical edge of length 0", recordAt);
      } else {
        // No zero check here, so a zero-length edge passes only in the horizontal form.
        r.form = EdgeForm::Horizontal;
        r.dx = in.SB(r.edgeBits);
      }
      // The fewest bits for the deltas, never below 2: dx 3 and dy -2 need 3 and 2, so 3 bits; dx
      // 1 alone needs 2.
      if (r.edgeBits != std::max(2, std::max(SignedBits(r.dx), SignedBits(r.dy))))
        Fail("edge uses more bits than needed", recordAt);
      s.records.push_back(r);
      continue;
    }
    // A non-edge record has 5 flag bits; all zero is the End record.
    const std::uint32_t flags = in.UB(5);
    if (flags == 0) {
      r.kind = RecordKind::End;
      s.records.push_back(r);
      break;
    }
    if (flags & 0x10) Fail("style change with new styles", recordAt);
    r.kind = RecordKind::StyleChange;
    r.hasLine = flags & 0x08;
    r.hasFill1 = flags & 0x04;
    r.hasFill0 = flags & 0x02;
    r.hasMoveTo = flags & 0x01;
    // The move-to precedes the style indices, and its width must be the fewest bits for both
    // coordinates.
    if (r.hasMoveTo) {
      const auto to = SignedGroup(in, 2, "move-to");
      r.moveX = to[0];
      r.moveY = to[1];
      r.moveBits = std::max(SignedBits(to[0]), SignedBits(to[1]));
    }
    // With no fill styles fillBits is 0, so an index reads as 0 and passes.
    if (r.hasFill0) r.fill0 = StyleIndex(in, s.fillBits, fills, "fill 0");
    if (r.hasFill1) r.fill1 = StyleIndex(in, s.fillBits, fills, "fill 1");
    if (r.hasLine) r.line = StyleIndex(in, s.lineBits, lines, "line");
    s.records.push_back(r);
  }
  // The records end mid-byte; the rest of that byte must be zero.
  in.Align();
}

void ReadPlace(Bits& in, Place& p) {
  const std::size_t at = in.Offset();
  const std::uint8_t flags = in.U8();
  // Only the character (0x02), matrix (0x04) and clip-depth (0x40) flags may be set, and the
  // character flag must be.
  if (flags & ~0x46u) Fail("placement flags " + std::to_string(flags) + " beyond character, matrix, clip depth", at);
  if (!(flags & 0x02)) Fail("placement without a character", at);
  p.depth = in.U16();
  p.character = in.U16();
  p.hasMatrix = flags & 0x04;
  if (p.hasMatrix) {
    Matrix& m = p.matrix;
    // Scale and rotation each sit behind a 1-bit flag; translation is always present, and each
    // group must use its fewest bits.
    m.hasScale = in.UB(1);
    if (m.hasScale) {
      const auto s = SignedGroup(in, 2, "matrix scale");
      m.scaleX = s[0];
      m.scaleY = s[1];
    }
    m.hasRotate = in.UB(1);
    if (m.hasRotate) {
      const auto r = SignedGroup(in, 2, "matrix rotation");
      m.rotateSkew0 = r[0];
      m.rotateSkew1 = r[1];
    }
    const auto t = SignedGroup(in, 2, "matrix translation");
    m.translateX = t[0];
    m.translateY = t[1];
    in.Align();
  }
  p.hasClipDepth = flags & 0x40;
  if (p.hasClipDepth) p.clipDepth = in.U16();
}

void ReadBody(Tag& t) {
  // Offsets are reported from the file: the body starts 2 bytes after a short header's start, 6
  // after a long one's.
  Bits in(t.body.data(), t.body.size(), t.offset + (t.longHeader ? 6 : 2));
  switch (t.code) {
    case kShowFrame:
    case kEnd:
      break;
    case kSetBackgroundColor:
      t.background = ReadColor(in, false);
      break;
    case kDefineShape3:
      ReadShape(in, t.shape);
      break;
    case kPlaceObject2:
      ReadPlace(in, t.place);
      break;
    case kRemoveObject:
      t.remove.character = in.U16();
      t.remove.depth = in.U16();
      break;
    default:
      Fail("unexpected tag code " + std::to_string(t.code), t.offset);
  }
  // Each body must be read to its last byte, so a body longer than its fields fails here.
  if (!in.AtEnd()) Fail("tag " + std::to_string(t.code) + " has bytes left over", in.Offset());
}

// Plays the tags: definitions once each, placements of defined characters onto free depths,
// removals of what stands at the depth, the background in frame 0 only.
void CheckDisplayList(const Movie& m) {
  std::set<std::uint16_t> defined;
  std::map<std::uint16_t, std::uint16_t> onDepth;  // depth -> character
  std::size_t frame = 0;
  for (const Tag& t : m.tags) {
    switch (t.code) {
      case kDefineShape3:
        if (!defined.insert(t.shape.id).second) Fail("character " + std::to_string(t.shape.id) + " defined twice", t.offset);
        break;
      case kPlaceObject2:
        if (!defined.count(t.place.character))
          Fail("placement of undefined character " + std::to_string(t.place.character), t.offset);
        // emplace refuses a taken depth, so a depth must be freed by RemoveObject before it is
        // placed again.
        if (!onDepth.emplace(t.place.depth, t.place.character).second)
          Fail("placement onto occupied depth " + std::to_string(t.place.depth), t.offset);
        break;
      case kRemoveObject: {
        auto it = onDepth.find(t.remove.depth);
        // A removal must name both the depth and the character standing there.
        if (it == onDepth.end() || it->second != t.remove.character)
          Fail("removal of character " + std::to_string(t.remove.character) + " not at depth " +
                   std::to_string(t.remove.depth),
               t.offset);
        onDepth.erase(it);
        break;
      }
      case kSetBackgroundColor:
        // Only tags before the first ShowFrame may set the background.
        if (frame != 0) Fail("background colour after frame 0", t.offset);
        break;
      case kShowFrame:
        ++frame;
        break;
      default:
        break;
    }
  }
}

void ReadMovie(const std::vector<std::uint8_t>& bytes, Movie& m) {
  Bits in(bytes.data(), bytes.size(), 0);
  // Checked on the raw bytes before any read, so a file under 3 bytes gives this message rather
  // than a past-the-end one.
  if (bytes.size() < 3 || bytes[0] != 'F' || bytes[1] != 'W' || bytes[2] != 'S') Fail("no \"FWS\" signature", 0);
  in.U8();
  in.U8();
  in.U8();
  m.version = in.U8();
  if (m.version != 4) Fail("version " + std::to_string(m.version) + ", expected 4", 3);
  m.fileLength = in.U32();
  if (m.fileLength != bytes.size())
    Fail("file length field " + std::to_string(m.fileLength) + " but " + std::to_string(bytes.size()) + " bytes", 4);
  // Must use 17-bit fields: 5 + 4 * 17 = 73 bits, padded to 10 bytes from byte 8, so the rate
  // follows at byte 18 and the frame count at byte 20.
  m.frame = ReadRect(in, "frame RECT", 17);
  if (m.frame.xmin != 0 || m.frame.ymin != 0) Fail("frame RECT does not start at 0, 0", 8);
  m.rateFraction = in.U8();
  m.rate = in.U8();
  m.frameCount = in.U16();
  std::size_t showFrames = 0;
  for (;;) {
    Tag t;
    t.offset = in.Offset();
    // The code is the top 10 bits and the length the low 6; a length of 0x3F means a 32-bit length
    // follows.
    const std::uint16_t head = in.U16();
    t.code = head >> 6;
    t.length = head & 0x3F;
    if (t.length == 0x3F) {
      t.longHeader = true;
      t.length = in.U32();
      // A body under 63 bytes must use the short header.
      if (t.length < 63) Fail("long tag header for a short body", t.offset);
    }
    if (t.length > bytes.size() - in.Offset()) Fail("tag body runs past the end of the file", t.offset);
    const std::size_t start = in.Offset();
    t.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  bytes.begin() + static_cast<std::ptrdiff_t>(start + t.length));
    // The copy is decoded apart; this only moves the outer reader past the body.
    for (std::uint32_t i = 0; i < t.length; ++i) in.U8();
    ReadBody(t);
    if ((t.code == kShowFrame || t.code == kEnd) && t.length != 0) Fail("tag with an unexpected body", t.offset);
    if (t.code == kShowFrame) ++showFrames;
    const bool end = t.code == kEnd;
    m.tags.push_back(std::move(t));
    if (end) break;
  }
  if (!in.AtEnd()) Fail("bytes after the End tag", in.Offset());
  if (showFrames != m.frameCount)
    Fail("frame count " + std::to_string(m.frameCount) + " but " + std::to_string(showFrames) + " ShowFrame tags", 20);
  // Runs after every tag has parsed, so the body fields it reads are all decoded.
  CheckDisplayList(m);
}

}  // namespace

// Starts with one open frame and each ShowFrame opens the next, so the one after the final
// ShowFrame is dropped. Define, Place, ShowFrame, Remove, ShowFrame, End give [Define, Place] and
// [Remove]; with no ShowFrame the result is empty.
std::vector<std::vector<const Tag*>> Movie::Frames() const {
  std::vector<std::vector<const Tag*>> frames(1);
  for (const Tag& t : tags) {
    if (t.code == kEnd) break;
    if (t.code == kShowFrame) {
      frames.emplace_back();
    } else {
      frames.back().push_back(&t);
    }
  }
  frames.pop_back();  // what follows the last ShowFrame is no frame
  return frames;
}

std::vector<const Tag*> Movie::TagsWithCode(std::uint16_t code) const {
  std::vector<const Tag*> found;
  for (const Tag& t : tags)
    if (t.code == code) found.push_back(&t);
  return found;
}

std::vector<const Tag*> Movie::ShownAfterFrame(std::size_t frame) const {
  std::map<std::uint16_t, const Tag*> definitions;
  std::map<std::uint16_t, std::uint16_t> shown;  // depth: character
  const auto all = Frames();
  // Replays frames 0 to frame without the reader's checks: a later placement at a depth replaces
  // the earlier one, and a frame past the last plays them all.
  for (std::size_t f = 0; f <= frame && f < all.size(); ++f) {
    for (const Tag* tag : all[f]) {
      if (tag->code == kDefineShape3) definitions[tag->shape.id] = tag;
      if (tag->code == kPlaceObject2) shown[tag->place.depth] = tag->place.character;
      if (tag->code == kRemoveObject) shown.erase(tag->remove.depth);
    }
  }
  std::vector<const Tag*> shapes;
  // std::map walks depths in ascending order; characters with no DefineShape3 in the played frames
  // are left out.
  for (const auto& [depth, character] : shown)
    if (definitions.count(character)) shapes.push_back(definitions[character]);
  return shapes;
}

bool ReadSwf(const std::vector<std::uint8_t>& bytes, Movie& movie, std::string& error) {
  // Reset first, so after a failure movie holds only what was parsed before it.
  movie = Movie();
  try {
    ReadMovie(bytes, movie);
    return true;
  } catch (const Failure& f) {
    error = f.what();
    return false;
  }
}

bool ReadSwfFile(const std::string& path, Movie& movie, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ReadSwf(bytes, movie, error);
}

}  // namespace swfread
