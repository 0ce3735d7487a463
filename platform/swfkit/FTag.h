#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "platform/swfkit/FSWFStream.h"

// The tag codes this kit writes.
enum FTagCode : std::uint16_t {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagRemoveObject = 5,
  kTagSetBackgroundColor = 9,
  kTagPlaceObject2 = 26,
  kTagDefineShape3 = 32,
};

// One tag of a movie. Tags live on the host heap (a failed `new` yields null) and belong to the
// list they are appended to.
class FTag : public HostAllocated {
 public:
  virtual ~FTag() = default;
  virtual std::uint16_t Code() const = 0;
  virtual void WriteBody(FSWFStream& out) const = 0;
  // False when building the tag ran out of memory: such a tag must not reach a file.
  virtual bool IsComplete() const { return true; }

  // The record header (code and length: short below 63 bytes of body, else long) and the body.
  // `scratch` holds the body while its length is found. False when the body lost bytes to a
  // failed growth (what reached `out` is then not the tag).
  bool Write(FSWFStream& out, FSWFStream& scratch) const;
};
