/*
 * Wraps a colour as a SetBackgroundColor tag whose body is the three RGB bytes.
 */
#pragma once
#include "platform/swfkit/FSwfColor.h"
#include "platform/swfkit/FTag.h"

// A SetBackgroundColor tag: the movie's background as RGB.
class FCTSetBackgroundColor : public FTag {
 public:
  // Alpha is dropped here, so the body is always three bytes whatever the caller's colour held.
  explicit FCTSetBackgroundColor(const FSwfColor& color) : color_(color) { color_.hasAlpha = false; }

  std::uint16_t Code() const override { return kTagSetBackgroundColor; }
  void WriteBody(FSWFStream& out) const override { color_.Write(out); }

 private:
  FSwfColor color_;
};
