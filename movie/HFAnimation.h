#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "platform/swfkit/FArray.h"

class FCTPlaceObject2;
class FCTRemoveObject;
class FTagList;
class HFAnimationFrame;
class HostFilename;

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

// The movie being exported: its frames with their tags, frame rate, size in twips, and every
// placement filed by character id. Write stacks the placements by layer key (then by the order
// in which the ids were first placed, then placement order), numbers the depths from 0, and
// writes the frames with a ShowFrame after each.
//
// The format counts frames, character ids and depths in 16 bits. A movie that would pass one
// of these limits ends before the frame where it happened, with a console message, so every
// frame written is whole.
class HFAnimation : public HostAllocated {
 public:
  static constexpr std::int32_t kMaxFrames = 0xFFFF;
  static constexpr std::size_t kMaxPlacements = 0xFFFF;

  HFAnimation() = default;
  ~HFAnimation();
  HFAnimation(const HFAnimation&) = delete;
  HFAnimation& operator=(const HFAnimation&) = delete;

  // The frame of that index, made on demand (the table grows to index + 8 frames). Null for a
  // negative index, an index past the format's last frame, or no memory.
  HFAnimationFrame* Frame(std::int32_t index);
  // The placements of a character id, a new empty list for an id not seen yet; null without
  // memory.
  PlacementList* PlacementsOf(std::int32_t characterId);

  // Writes the movie file and empties the movie (no frames, no placements). False when no file
  // was written (the reason is on the console).
  bool Write(const HostFilename& path);

  // For the shapes: a placement may be made (false, and the movie ends before this frame, when
  // the depths are used up), and a definition found no character id left.
  bool TakePlacement(const FTagList& frameTags);
  void NoCharacterIdLeft(const FTagList& frameTags);

  // The frames Write will write: frameCount, or fewer when a limit ended the movie early.
  std::int32_t FramesToWrite() const { return frameCount < endFrame_ ? frameCount : endFrame_; }
  // Whether a limit of the format ended the movie before a frame already made: no frame from
  // there on is written.
  bool IsCut() const { return endFrame_ < kMaxFrames; }

  std::int32_t frameCount = 0;
  std::int32_t rate = 12;
  std::int32_t width = 11000;
  std::int32_t height = 8000;

 private:
  struct PlacementEntry {
    std::int32_t characterId;
    PlacementList* list;
  };

  void EndBefore(const FTagList& frameTags, const char* reason);
  bool OrderPlacements(FArray<PlacementRecord>& ordered);
  void Release();

  FArray<HFAnimationFrame*> frames_;
  FArray<PlacementEntry> placements_;
  std::int32_t highestId_ = -1;        // new ids are larger than every one filed: no search
  std::size_t placementCount_ = 0;
  std::int32_t endFrame_ = kMaxFrames;  // the first frame that is not written
  bool endReported_ = false;
};
