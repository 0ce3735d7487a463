#pragma once
#include <cstddef>
#include <cstdint>

#include "host/HostMemory.h"
#include "platform/swfkit/FArray.h"

class FCTPlaceObject2;
class FCTRemoveObject;

// One placement of a shape: its PlaceObject2, the RemoveObject that ends it (or none) and the
// shape's layer key. The tags belong to their frames; the record only points at them so that
// their depths can be set when the movie is written.
struct PlacementRecord {
  FCTPlaceObject2* place = nullptr;
  FCTRemoveObject* remove = nullptr;
  std::uint32_t key = 0;
};

// The placements of one character id, in placement order.
struct PlacementList : HostAllocated {
  FArray<PlacementRecord> records;
};

// The movie's placement book: every placement of every shape filed by character id, so that a
// removal finds the placement it ends, and where a limit of the format ends the movie. The movie
// owns the book; its shapes file their placements here and know nothing of the movie.
//
// The format counts frames, character ids and depths in 16 bits. A movie that would pass one of
// these limits ends before the frame where it happened, with one console message for the first
// limit reached, so every frame written is whole.
class PlacementBook {
 public:
  static constexpr std::int32_t kMaxFrames = 0xFFFF;
  static constexpr std::size_t kMaxPlacements = 0xFFFF;

  PlacementBook() = default;
  ~PlacementBook() { Clear(); }
  PlacementBook(const PlacementBook&) = delete;
  PlacementBook& operator=(const PlacementBook&) = delete;

  // The placements of a character id, a new empty list for an id not seen yet; null without
  // memory.
  PlacementList* PlacementsOf(std::int32_t characterId);
  // A placement in that frame may be made: false, and the movie ends before the frame, when the
  // depths are used up.
  bool TakePlacement(std::int32_t frame);
  // A definition in that frame found no character id left: the movie ends before the frame.
  void NoCharacterIdLeft(std::int32_t frame);
  // The movie ends before that frame, for the reason given (reported once per movie).
  void EndBefore(std::int32_t frame, const char* reason);

  // The first frame that is not written, kMaxFrames while no limit was reached.
  std::int32_t EndFrame() const { return endFrame_; }

  // Every record in the order of the depths: by layer key, then by the order in which the ids
  // were first placed, then placement order. Empties the per-id lists; false without memory.
  bool OrderPlacements(FArray<PlacementRecord>& ordered);
  // An empty book, as for a new movie.
  void Clear();

 private:
  struct PlacementEntry {
    std::int32_t characterId;
    PlacementList* list;
  };

  FArray<PlacementEntry> placements_;
  std::int32_t highestId_ = -1;  // new ids are larger than every one filed: no search
  std::size_t placementCount_ = 0;
  std::int32_t endFrame_ = kMaxFrames;
  bool endReported_ = false;
};
