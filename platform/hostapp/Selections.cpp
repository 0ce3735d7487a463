/*
 * Holds a selection of non-negative indices as a bit set of 64 indices per word, with count kept
 * equal to the number of set bits. The service functions adapt the shared helpers to the plug-in
 * table's 1-or-0 results; a null handle gives 0 or false. Words only ever grow: selecting extends
 * them, while deselecting and clearing leave their size unchanged.
 */
#include "platform/hostapp/Selections.h"

#include <algorithm>

#include "platform/hostapp/HandleAllocation.h"

namespace hostapp {
namespace {

// Index 70 lies in word 70 >> 6 = 1 at bit 70 & 63 = 6.
constexpr std::uint64_t Bit(std::int32_t index) { return std::uint64_t{1} << (index & 63); }

HostSelectionData* AllocService() { return NewHandleObject<HostSelectionData>(); }

int SelectService(HostSelectionData* s, std::int32_t index) {
  return SelectIndex(s, index) ? 1 : 0;
}

// An index beyond the stored words is already unselected, and deselecting it still answers 1.
// Count drops only when the bit was actually set.
int DeselectService(HostSelectionData* s, std::int32_t index) {
  if (!s || index < 0) return 0;
  const std::size_t word = static_cast<std::size_t>(index) >> 6;
  if (word < s->words.size() && (s->words[word] & Bit(index))) {
    s->words[word] &= ~Bit(index);
    --s->count;
  }
  return 1;
}

int IsSelectedService(const HostSelectionData* s, std::int32_t index) {
  return IsIndexSelected(s, index) ? 1 : 0;
}

int ClearService(HostSelectionData* s) {
  if (!s) return 0;
  // The words are zeroed, not freed: a raster's set is cleared every frame and refilled.
  std::fill(s->words.begin(), s->words.end(), 0);
  s->count = 0;
  return 1;
}

int CopyToService(const HostSelectionData* from, HostSelectionData* to) {
  if (!from || !to) return 0;
  // Copying a set onto itself returns at once without touching it.
  if (from == to) return 1;
  return NoThrow([&] {
    to->words = from->words;
    to->count = from->count;
    return 1;
  });
}

std::int32_t CountService(const HostSelectionData* s) { return s ? s->count : 0; }

}  // namespace

// The initializers are positional, so their order must match the fields of HostSelectionServices.
const HostSelectionServices* SelectionFamily() {
  static const HostSelectionServices family = {
      AllocService,      FreeSelection, SelectService, DeselectService,
      IsSelectedService, ClearService,  CopyToService, CountService,
  };
  return &family;
}

HostSelectionData* NewSelection() { return AllocService(); }

void FreeSelection(HostSelectionData* handle) { delete handle; }

bool SelectIndex(HostSelectionData* s, std::int32_t index) {
  if (!s || index < 0) return false;
  const std::size_t word = static_cast<std::size_t>(index) >> 6;
  // Growth example: with 10 words, selecting index 700 (word 10) resizes to max(11, 10 + 5) = 15
  // words. If the resize does not complete, the call returns false and the set is unchanged.
  if (word >= s->words.size()) {
    // Growth by at least half keeps a set filled in increasing index order cheap.
    const std::size_t wanted = std::max(word + 1, s->words.size() + s->words.size() / 2);
    if (!NoThrow([&] {
          s->words.resize(wanted, 0);
          return 1;
        })) {
      return false;
    }
  }
  // Count rises only for a newly set bit, so selecting the same index twice counts it once.
  if (!(s->words[word] & Bit(index))) {
    s->words[word] |= Bit(index);
    ++s->count;
  }
  return true;
}

bool IsIndexSelected(const HostSelectionData* s, std::int32_t index) {
  if (!s || index < 0) return false;
  const std::size_t word = static_cast<std::size_t>(index) >> 6;
  // An index past the stored words is simply unselected.
  return word < s->words.size() && (s->words[word] & Bit(index)) != 0;
}

}  // namespace hostapp
