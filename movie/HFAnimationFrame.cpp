/*
 * Passes a shape's add or remove on to the shape, along with this frame's tag list and the movie's
 * placement book, plus the frame index for adds. Null shapes are ignored.
 */
#include "movie/HFAnimationFrame.h"

#include "movie/HFObject.h"
#include "platform/swfkit/FCTSetBackgroundColor.h"

void HFAnimationFrame::AddObject(HFObject* shape) {
  if (shape) shape->AddToFrame(tags_, placements_, index_);
}

void HFAnimationFrame::RemoveObject(HFObject* shape) {
  if (shape) shape->RemoveFromFrame(tags_, placements_);
}

bool HFAnimationFrame::SetBackgroundColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return tags_.Add(new FCTSetBackgroundColor(FSwfColor::Rgb(r, g, b)));
}
