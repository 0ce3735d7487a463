#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "platform/swfkit/FTagList.h"

class HFAnimation;
class HFObject;

// One frame of the movie: the tags emitted into it, in order. The frame owns its tags.
class HFAnimationFrame : public HostAllocated {
 public:
  explicit HFAnimationFrame(HFAnimation* movie) : movie_(movie) {}

  void AddObject(HFObject* shape);
  void RemoveObject(HFObject* shape);
  // False when the tag could not be made or added (no memory).
  bool SetBackgroundColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  FTagList& Tags() { return tags_; }
  HFAnimation* Movie() const { return movie_; }

 private:
  FTagList tags_;
  HFAnimation* movie_;
};
