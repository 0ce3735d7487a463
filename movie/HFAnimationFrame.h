#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "platform/swfkit/FTagList.h"

class HFObject;
class PlacementBook;

// One frame of the movie: its index, the tags emitted into it, in order, and the movie's
// placement book, where the shapes added or removed here file their placements. The frame owns
// its tags.
class HFAnimationFrame : public HostAllocated {
 public:
  HFAnimationFrame(std::int32_t index, PlacementBook* placements) : index_(index), placements_(placements) {}

  void AddObject(HFObject* shape);
  void RemoveObject(HFObject* shape);
  // False when the tag could not be made or added (no memory).
  bool SetBackgroundColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  FTagList& Tags() { return tags_; }
  std::int32_t Index() const { return index_; }

 private:
  FTagList tags_;
  std::int32_t index_;
  PlacementBook* placements_;
};
