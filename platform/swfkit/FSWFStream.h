#pragma once
// FSWFStream: the byte buffer every tag and the movie file are built in. Integers are written
// little-endian; bit fields most significant bit first, packed until the next byte-sized write or
// Align pads the last byte with zero bits.

#include <cstddef>
#include <cstdint>

#include "platform/swfkit/FArray.h"

class FSWFStream {
 public:
  // The widest signed field a 5-bit bit count can announce: 31 bits.
  static constexpr std::int32_t kMaxField = (1 << 30) - 1;
  static constexpr std::int32_t kMinField = -(1 << 30);

  // The fewest bits that hold v as an unsigned (0 for 0) or a two's complement signed field
  // (0 for 0, 1 for -1, 2 for 1).
  static int UnsignedBitCount(std::uint32_t v);
  static int SignedBitCount(std::int32_t v);

  void WriteBits(std::uint32_t value, int bits);  // the low `bits` bits of value, bits <= 32
  void WriteSigned(std::int32_t value, int bits) { WriteBits(static_cast<std::uint32_t>(value), bits); }
  void Align();

  // A group of signed fields sharing one width: a 5-bit width, then every value in that many
  // bits (at least minBits). Values beyond the 31 bits a width can announce are clamped, with an
  // assertion, so the group always stays readable.
  void WriteSignedGroup(const std::int32_t* values, int count, int minBits = 0);

  void WriteByte(std::uint8_t v);
  void WriteWord(std::uint16_t v);
  void WriteDWord(std::uint32_t v);
  void WriteBytes(const std::uint8_t* bytes, std::size_t n);
  void PatchDWord(std::size_t offset, std::uint32_t v);  // overwrites 4 bytes already written

  std::size_t Size() const { return bytes_.Count(); }
  const std::uint8_t* Data() const { return bytes_.Data(); }
  // True once a growth failed: some bytes are missing and the content must not be used.
  bool Failed() const { return failed_; }
  // Empties the stream but keeps its storage for the next use.
  void Rewind();

 private:
  void Put(std::uint8_t v) {
    if (!bytes_.Push(v)) failed_ = true;
  }

  FArray<std::uint8_t> bytes_;
  std::uint64_t pending_ = 0;  // bits not yet forming a whole byte, right-aligned
  int pendingBits_ = 0;
  bool failed_ = false;
};
