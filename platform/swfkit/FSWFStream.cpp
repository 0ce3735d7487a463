/*
 * Packs bit fields and little-endian integers into a growable byte array. Bits collect in pending_
 * until whole bytes can be put. Every byte-sized write first aligns, padding the partial byte with
 * zeros. Any failed growth sets failed_, and only Rewind clears it.
 */
#include "platform/swfkit/FSWFStream.h"

#include <bit>

#include "platform/swfkit/FlashAssert.h"

int FSWFStream::UnsignedBitCount(std::uint32_t v) { return static_cast<int>(std::bit_width(v)); }

int FSWFStream::SignedBitCount(std::int32_t v) {
  // -1 has complement 0 and takes 1 bit. 1 takes 2 bits. -5 has complement 4 (3 bits) and takes 4
  // bits.
  if (v == 0) return 0;
  // A negative value needs the bits of its complement plus the sign, like a positive one.
  const std::uint32_t magnitude = v < 0 ? ~static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  return UnsignedBitCount(magnitude) + 1;
}

void FSWFStream::WriteBits(std::uint32_t value, int bits) {
  if (bits <= 0) return;
  const std::uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
  // Fewer than 8 bits wait in pending_, so 32 more always fit into its 64.
  pending_ = (pending_ << bits) | (value & mask);
  pendingBits_ += bits;
  // Whole bytes leave from the top of the pending bits, so the field written first lands in the
  // most significant bits.
  while (pendingBits_ >= 8) {
    pendingBits_ -= 8;
    Put(static_cast<std::uint8_t>(pending_ >> pendingBits_));
  }
  pending_ &= (1ull << pendingBits_) - 1;
}

void FSWFStream::Align() {
  if (pendingBits_ == 0) return;
  // Three pending bits 101 go out as 10100000.
  Put(static_cast<std::uint8_t>(pending_ << (8 - pendingBits_)));
  pending_ = 0;
  pendingBits_ = 0;
}

void FSWFStream::WriteSignedGroup(const std::int32_t* values, int count, int minBits) {
  std::int32_t fitted[8];
  // fitted has room for 8 values; any values beyond the eighth are not written.
  if (count > 8) count = 8;
  int bits = minBits;
  for (int i = 0; i < count; ++i) {
    fitted[i] = values[i];
    if (fitted[i] > kMaxField || fitted[i] < kMinField) {
      FlashAssert("FSWFStream", __LINE__);
      fitted[i] = fitted[i] > 0 ? kMaxField : kMinField;
    }
    const int need = SignedBitCount(fitted[i]);
    if (need > bits) bits = need;
  }
  // This is at most 31, since every value was clamped to kMinField..kMaxField above.
  WriteBits(static_cast<std::uint32_t>(bits), 5);
  for (int i = 0; i < count; ++i) WriteSigned(fitted[i], bits);
}

void FSWFStream::WriteByte(std::uint8_t v) {
  Align();
  Put(v);
}

void FSWFStream::WriteWord(std::uint16_t v) {
  Align();
  Put(static_cast<std::uint8_t>(v));
  Put(static_cast<std::uint8_t>(v >> 8));
}

void FSWFStream::WriteDWord(std::uint32_t v) {
  Align();
  for (int shift = 0; shift < 32; shift += 8) Put(static_cast<std::uint8_t>(v >> shift));
}

void FSWFStream::WriteBytes(const std::uint8_t* bytes, std::size_t n) {
  Align();
  if (!bytes_.Append(bytes, n)) failed_ = true;
}

void FSWFStream::PatchDWord(std::size_t offset, std::uint32_t v) {
  if (offset + 4 > bytes_.Count()) {
    FlashAssert("FSWFStream", __LINE__);
    return;
  }
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void FSWFStream::Rewind() {
  bytes_.Truncate(0);
  pending_ = 0;
  pendingBits_ = 0;
  failed_ = false;
}
