/*
 * Decodes an uncompressed baseline TIFF into an RgbImage. ReadTiff loads the whole file, up to
 * kMaxFileBytes, and DecodeTiff checks the byte-order mark and the number 42, then reads the first
 * directory through ReadDirectory, which keeps only the fields this reader needs. Every strip's
 * length and place is checked before the image is allocated, and then the first three samples of
 * each pixel are copied. Reads go through TiffBytes in the file's byte order; its reads do no
 * checks of their own and rely on the earlier Has tests.
 */
#include "platform/hostapp/TiffReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace hostapp {
namespace {

// Images larger than this are refused rather than allocated.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 28;

enum Tag : std::uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfiguration = 284,
};

enum FieldType : std::uint16_t { kByte = 1, kShort = 3, kLong = 4 };

// Bounds-checked reads in the file's byte order.
class TiffBytes {
 public:
  TiffBytes(const std::vector<std::uint8_t>& data, bool bigEndian)
      : data_(data), bigEndian_(bigEndian) {}

  // Written as a subtraction after testing offset, so offset + size cannot overflow.
  bool Has(std::uint64_t offset, std::uint64_t size) const {
    return offset <= data_.size() && size <= data_.size() - offset;
  }
  // No bounds check here: callers must already have tested Has(at, 2).
  std::uint16_t U16(std::uint64_t at) const {
    const std::uint16_t a = data_[at], b = data_[at + 1];
    return bigEndian_ ? static_cast<std::uint16_t>(a << 8 | b) : static_cast<std::uint16_t>(b << 8 | a);
  }
  std::uint32_t U32(std::uint64_t at) const {
    const std::uint32_t hi = U16(at), lo = U16(at + 2);
    // Two 16-bit halves joined in file order: little-endian bytes 01 02 03 04 give hi 0x0201 and
    // lo 0x0403, so 0x04030201.
    return bigEndian_ ? hi << 16 | lo : lo << 16 | hi;
  }
  const std::uint8_t* At(std::uint64_t offset) const { return data_.data() + offset; }

 private:
  // A reference: the vector must outlive this TiffBytes.
  const std::vector<std::uint8_t>& data_;
  bool bigEndian_;
};

// One directory entry: its values are read through Value.
struct Field {
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t valueAt = 0;   // where the values start in the file
};

// An entry is 12 bytes: tag, type, count at +4, then at +8 either the values themselves when they
// fit in 4 bytes or their offset. Unknown types and a count of 0 are refused, so Value never reads
// past the checked range.
bool ReadField(const TiffBytes& bytes, std::uint64_t entryAt, Field& field) {
  field.type = bytes.U16(entryAt + 2);
  field.count = bytes.U32(entryAt + 4);
  const std::uint64_t size = field.type == kShort ? 2 : field.type == kLong ? 4 : field.type == kByte ? 1 : 0;
  if (size == 0 || field.count == 0) return false;
  // At most 4 × 0xffffffff, so the 64-bit product cannot overflow.
  const std::uint64_t total = size * field.count;
  // Two SHORTs (4 bytes) sit inline at entryAt + 8; three SHORTs (6 bytes) are read from the
  // offset stored there.
  field.valueAt = total <= 4 ? entryAt + 8 : bytes.U32(entryAt + 8);
  return bytes.Has(field.valueAt, total);
}

std::uint32_t Value(const TiffBytes& bytes, const Field& field, std::uint32_t i) {
  switch (field.type) {
    case kByte: return *bytes.At(field.valueAt + i);
    case kShort: return bytes.U16(field.valueAt + 2 * std::uint64_t{i});
    default: return bytes.U32(field.valueAt + 4 * std::uint64_t{i});
  }
}

struct Directory {
  // With no RowsPerStrip tag, all-ones clamps to the height later, giving one strip; the all-ones
  // photometric makes a missing tag fail the later test for 2.
  std::uint32_t width = 0, height = 0, samples = 1, rowsPerStrip = 0xffffffffu;
  std::uint32_t compression = 1, photometric = 0xffffffffu, planar = 1;
  bool bitsOk = false;
  Field offsets, counts;
  bool haveOffsets = false, haveCounts = false;
};

bool ReadDirectory(const TiffBytes& bytes, std::uint64_t at, Directory& d) {
  if (!bytes.Has(at, 2)) return false;
  const std::uint16_t entries = bytes.U16(at);
  // With all entries in range, the reads at entryAt to entryAt + 12 in the loop are in bounds.
  if (!bytes.Has(at + 2, std::uint64_t{entries} * 12)) return false;
  Field bits;
  bool haveBits = false;
  for (std::uint16_t e = 0; e < entries; ++e) {
    const std::uint64_t entryAt = at + 2 + std::uint64_t{e} * 12;
    const std::uint16_t tag = bytes.U16(entryAt);
    Field field;
    if (!ReadField(bytes, entryAt, field)) continue;   // fields of other types are not needed
    // Scalar tags keep only their first value; the strip offsets, byte counts and bit sizes keep
    // the whole field to be read per index.
    const std::uint32_t first = Value(bytes, field, 0);
    switch (tag) {
      case kImageWidth: d.width = first; break;
      case kImageLength: d.height = first; break;
      case kBitsPerSample: bits = field; haveBits = true; break;
      case kCompression: d.compression = first; break;
      case kPhotometric: d.photometric = first; break;
      case kStripOffsets: d.offsets = field; d.haveOffsets = true; break;
      case kSamplesPerPixel: d.samples = first; break;
      case kRowsPerStrip: d.rowsPerStrip = first; break;
      case kStripByteCounts: d.counts = field; d.haveCounts = true; break;
      case kPlanarConfiguration: d.planar = first; break;
      default: break;
    }
  }
  if (haveBits) {
    d.bitsOk = true;
    // Every sample must be 8 bits: 8,8,8 passes, 8,8,16 fails; with no BitsPerSample tag bitsOk
    // stays false.
    for (std::uint32_t i = 0; i < bits.count; ++i) d.bitsOk = d.bitsOk && Value(bytes, bits, i) == 8;
  }
  return true;
}

}  // namespace

bool DecodeTiff(const std::vector<std::uint8_t>& file, RgbImage& image) {
  if (file.size() < 8) return false;
  const bool big = file[0] == 'M' && file[1] == 'M';
  if (!big && !(file[0] == 'I' && file[1] == 'I')) return false;
  const TiffBytes bytes(file, big);
  // The size check above covers this read and the one at 4; ReadDirectory tests the directory
  // offset itself.
  if (bytes.U16(2) != 42) return false;
  Directory d;
  if (!ReadDirectory(bytes, bytes.U32(4), d)) return false;
  if (d.width == 0 || d.height == 0 || d.compression != 1 || d.photometric != 2 || d.planar != 1 ||
      !d.bitsOk || (d.samples != 3 && d.samples != 4) || !d.haveOffsets || !d.haveCounts ||
      d.rowsPerStrip == 0) {
    return false;
  }
  const std::uint64_t pixels = std::uint64_t{d.width} * d.height;
  // Both sides must fit int32_t, since RgbImage stores them signed.
  if (pixels > kMaxPixels || d.width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      d.height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const std::uint64_t rowsPerStrip = std::min<std::uint64_t>(d.rowsPerStrip, d.height);
  // Strips round up: height 10 with 4 rows a strip gives 3 strips, the last of min(4, 10 − 8) = 2
  // rows.
  const std::uint64_t strips = (d.height + rowsPerStrip - 1) / rowsPerStrip;
  // Enough entries keeps each Value(…, i) below inside the field's checked range.
  if (d.offsets.count < strips || d.counts.count < strips) return false;

  // Every strip is checked before the image is allocated, so a short file allocates nothing.
  const std::uint64_t rowBytes = std::uint64_t{d.width} * d.samples;
  auto stripRows = [&](std::uint64_t s) {
    return std::min<std::uint64_t>(rowsPerStrip, d.height - s * rowsPerStrip);
  };
  for (std::uint64_t s = 0; s < strips; ++s) {
    // A strip needs its rows × width × samples bytes; pixels ≤ kMaxPixels keeps this well inside
    // 64 bits.
    const std::uint64_t need = stripRows(s) * rowBytes;
    const auto i = static_cast<std::uint32_t>(s);
    if (Value(bytes, d.counts, i) < need || !bytes.Has(Value(bytes, d.offsets, i), need)) {
      return false;
    }
  }
  RgbImage result;
  result.width = static_cast<std::int32_t>(d.width);
  result.height = static_cast<std::int32_t>(d.height);
  result.rgb.resize(pixels * 3);
  for (std::uint64_t s = 0; s < strips; ++s) {
    const std::uint8_t* in = bytes.At(Value(bytes, d.offsets, static_cast<std::uint32_t>(s)));
    // Strip s starts at row s × rowsPerStrip of the output, 3 bytes a pixel.
    std::uint8_t* out = result.rgb.data() + s * rowsPerStrip * d.width * 3;
    // The input steps by the sample count, so a fourth (alpha) sample is skipped.
    for (std::uint64_t p = 0; p < stripRows(s) * d.width; ++p, in += d.samples, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  // The caller's image changes only on success.
  image = std::move(result);
  return true;
}

bool ReadTiff(const std::string& path, RgbImage& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg answers −1 when it fails, which the size < 0 test refuses.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) return false;
  in.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(file.data()), size)) return false;
  return DecodeTiff(file, image);
}

}  // namespace hostapp
