#pragma once
#include <cstdint>

#include "host/HostMemory.h"

class FTagList;
class PlacementBook;

// The base of the movie's shapes. Adding a shape to a frame emits its definition (once) and a
// placement into the frame's tags; removing it emits the removal of its last placement. Every
// placement is filed in the movie's placement book under the character id, and its depth
// (provisionally the layer key) is set when the movie is written: a smaller key lies below. The
// shape is added to the frame of index `frame`, whose tags are `tags`: should a limit of the
// format be passed there, the movie ends before that frame.
class HFObject : public HostAllocated {
 public:
  HFObject() = default;
  virtual ~HFObject() = default;
  HFObject(const HFObject&) = delete;
  HFObject& operator=(const HFObject&) = delete;

  virtual void AddToFrame(FTagList& tags, PlacementBook* placements, std::int32_t frame) = 0;
  virtual void RemoveFromFrame(FTagList& tags, PlacementBook* placements);

  // The id of the current definition; asserts (HFObject 103) while there is none.
  std::int32_t CharacterId() const;

  std::uint16_t layerKey = 1;
  std::uint8_t defined = 0;
  std::int32_t characterId = -1;

 protected:
  // A placement of the current definition at the provisional depth, without a matrix: the
  // shapes are drawn where they stand, in twips of the movie. Filed in the book; left
  // out when it cannot be filed, since a depth that is never set could hit another shape.
  void Place(FTagList& tags, PlacementBook* placements, std::int32_t frame, std::uint16_t clipDepth);
};
