#include "movie/HFAnimation.h"

#include "export/OutOfMemory.h"
#include "host/HostGeneral.h"
#include "movie/HFAnimationFrame.h"
#include "platform/swfkit/FCTPlaceObject2.h"
#include "platform/swfkit/FCTRemoveObject.h"
#include "platform/swfkit/FCTShowFrame.h"
#include "platform/swfkit/FDT.h"
#include "platform/swfkit/FTagSequence.h"

HFAnimation::~HFAnimation() { Release(); }

HFAnimationFrame* HFAnimation::Frame(std::int32_t index) {
  if (index < 0) return nullptr;
  if (index >= kMaxFrames) {
    placements_.EndBefore(kMaxFrames, "more than 65535 frames");
    return nullptr;
  }
  const std::size_t slot = static_cast<std::size_t>(index);
  if (slot >= frames_.Count()) {
    const std::size_t slots = slot + 8;
    // The storage doubles, so asking for frame after frame copies the table only now and then.
    // A frame that cannot be made ends the table there: the movie then ends before it, and the
    // export stops for want of memory.
    if (!frames_.Reserve(slots > 2 * frames_.Count() ? slots : 2 * frames_.Count())) {
      SetOutOfMemory();
      return nullptr;
    }
    while (frames_.Count() < slots) {
      auto* frame = new HFAnimationFrame(static_cast<std::int32_t>(frames_.Count()), &placements_);
      if (!frame) {
        SetOutOfMemory();
        break;
      }
      frames_.Push(frame);  // room was reserved
    }
    if (slot >= frames_.Count()) return nullptr;
  }
  if (frameCount < index + 1) frameCount = index + 1;
  return frames_[slot];
}

bool HFAnimation::Write(const HostFilename& path) {
  // A limit passed in the first frame, or a stop while it was made, leaves nothing to show:
  // writing that would only replace the file there with an empty movie. The ids start again as
  // after a written movie, or the next movie would find none left either.
  if ((IsCut() || stoppedBefore_ < kMaxFrames) && FramesToWrite() == 0) {
    if (IsCut()) HostConsolePrint("SWF movie: the first frame alone passes a limit of the format; nothing written");
    Release();
    FDT::RestartCharacterIds();
    return false;
  }
  FArray<PlacementRecord> ordered;
  if (!placements_.OrderPlacements(ordered)) {
    HostConsolePrint("SWF movie: not enough memory to order the placements; nothing written");
    Release();
    return false;
  }
  // At most kMaxPlacements records, so every depth fits its 16 bits.
  for (std::size_t k = 0; k < ordered.Count(); ++k) {
    const auto depth = static_cast<std::uint16_t>(k);
    ordered[k].place->SetDepth(depth);
    if (ordered[k].remove) ordered[k].remove->SetDepth(depth);
  }
  // A frame that lost its tags or its ShowFrame would leave later tags naming what never came:
  // without room for all of them nothing is written.
  FTagSequence sequence;
  const std::int32_t frames = FramesToWrite();
  std::size_t tagCount = static_cast<std::size_t>(frames);
  for (std::int32_t i = 0; i < frames; ++i)
    if (frames_[static_cast<std::size_t>(i)]) tagCount += frames_[static_cast<std::size_t>(i)]->Tags().Count();
  bool whole = sequence.Tags().Reserve(tagCount);
  for (std::int32_t i = 0; i < frames && whole; ++i) {
    HFAnimationFrame* frame = frames_[static_cast<std::size_t>(i)];
    whole = (!frame || sequence.Tags().TakeAll(frame->Tags())) && sequence.Add(new FCTShowFrame);
  }
  if (!whole) {
    HostConsolePrint("SWF movie: not enough memory to line up the frames; nothing written");
    Release();
    return false;
  }
  const bool written = sequence.WriteMovieFile(path, width, height, rate);
  Release();
  return written;
}

void HFAnimation::Release() {
  for (std::size_t i = 0; i < frames_.Count(); ++i) delete frames_[i];
  frames_.Clear();
  frameCount = 0;
  stoppedBefore_ = kMaxFrames;
  placements_.Clear();
}
