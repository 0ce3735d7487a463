#pragma once
#include "platform/swfkit/FTag.h"

// A ShowFrame tag: ends the current frame. It has no body.
class FCTShowFrame : public FTag {
 public:
  std::uint16_t Code() const override { return kTagShowFrame; }
  void WriteBody(FSWFStream&) const override {}
};

// The End tag after a movie's last tag.
class FCTEnd : public FTag {
 public:
  std::uint16_t Code() const override { return kTagEnd; }
  void WriteBody(FSWFStream&) const override {}
};
