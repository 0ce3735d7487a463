#include "movie/HFAnimation.h"

#include <cstdio>

#include "export/OutOfMemory.h"
#include "host/HostGeneral.h"
#include "movie/HFAnimationFrame.h"
#include "platform/swfkit/FCTPlaceObject2.h"
#include "platform/swfkit/FCTRemoveObject.h"
#include "platform/swfkit/FCTShowFrame.h"
#include "platform/swfkit/FDT.h"
#include "platform/swfkit/FTagSequence.h"

namespace {

void MergeRuns(const PlacementRecord* from, PlacementRecord* to, std::size_t begin, std::size_t mid,
               std::size_t end) {
  std::size_t i = begin, j = mid, k = begin;
  // Equal keys take the left run first: that keeps the sort stable.
  while (i < mid && j < end) to[k++] = from[j].key < from[i].key ? from[j++] : from[i++];
  while (i < mid) to[k++] = from[i++];
  while (j < end) to[k++] = from[j++];
}

// A stable sort by key: bottom-up merge sort over a scratch copy from the host, n log n; without
// the scratch an insertion sort, slower but just as stable.
void StableSortByKey(FArray<PlacementRecord>& records) {
  const std::size_t n = records.Count();
  FArray<PlacementRecord> scratch;
  if (!scratch.Reserve(n)) {
    for (std::size_t i = 1; i < n; ++i) {
      const PlacementRecord r = records[i];
      std::size_t j = i;
      for (; j > 0 && r.key < records[j - 1].key; --j) records[j] = records[j - 1];
      records[j] = r;
    }
    return;
  }
  scratch.Append(records.Data(), n);
  PlacementRecord* from = records.Data();
  PlacementRecord* to = scratch.Data();
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t begin = 0; begin < n; begin += 2 * width) {
      const std::size_t mid = begin + width < n ? begin + width : n;
      const std::size_t end = begin + 2 * width < n ? begin + 2 * width : n;
      MergeRuns(from, to, begin, mid, end);
    }
    PlacementRecord* t = from;
    from = to;
    to = t;
  }
  if (from != records.Data()) {
    for (std::size_t i = 0; i < n; ++i) records[i] = from[i];
  }
}

}  // namespace

HFAnimation::~HFAnimation() { Release(); }

HFAnimationFrame* HFAnimation::Frame(std::int32_t index) {
  if (index < 0) return nullptr;
  if (index >= kMaxFrames) {
    if (!endReported_) {
      endReported_ = true;
      HostConsolePrint("SWF movie: more than 65535 frames; the movie is cut to its first 65535 frames");
    }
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
      auto* frame = new HFAnimationFrame(this);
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

PlacementList* HFAnimation::PlacementsOf(std::int32_t characterId) {
  // Ids come from a counter, so an id above every one filed is new; a removal mostly asks for
  // an id placed lately, near the end of the table.
  if (characterId <= highestId_) {
    for (std::size_t i = placements_.Count(); i-- > 0;)
      if (placements_[i].characterId == characterId) return placements_[i].list;
  }
  auto* list = new PlacementList;
  if (!list) return nullptr;
  if (!placements_.Push(PlacementEntry{characterId, list})) {
    delete list;
    return nullptr;
  }
  if (characterId > highestId_) highestId_ = characterId;
  return list;
}

void HFAnimation::EndBefore(const FTagList& frameTags, const char* reason) {
  std::int32_t frame = -1;
  for (std::size_t i = 0; i < frames_.Count() && frame < 0; ++i)
    if (frames_[i] && &frames_[i]->Tags() == &frameTags) frame = static_cast<std::int32_t>(i);
  if (frame >= 0 && frame < endFrame_) endFrame_ = frame;
  if (endReported_) return;
  endReported_ = true;
  const std::int32_t kept = frame >= 0 ? frame : endFrame_;
  char text[200];
  std::snprintf(text, sizeof text, "SWF movie: %s; the movie is cut to its first %d frame%s", reason, kept,
                kept == 1 ? "" : "s");
  HostConsolePrint(text);
}

bool HFAnimation::TakePlacement(const FTagList& frameTags) {
  if (placementCount_ >= kMaxPlacements) {
    EndBefore(frameTags, "more than 65535 placements");
    return false;
  }
  ++placementCount_;
  return true;
}

void HFAnimation::NoCharacterIdLeft(const FTagList& frameTags) {
  EndBefore(frameTags, "no character id left for another shape (at most 65535 per movie)");
}

bool HFAnimation::OrderPlacements(FArray<PlacementRecord>& ordered) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < placements_.Count(); ++i) total += placements_[i].list->records.Count();
  if (!ordered.Reserve(total)) return false;
  // Table order is the order in which the ids were first placed; within an id, placement order.
  for (std::size_t i = 0; i < placements_.Count(); ++i) {
    FArray<PlacementRecord>& records = placements_[i].list->records;
    ordered.Append(records.Data(), records.Count());
    records.Clear();
  }
  StableSortByKey(ordered);
  return true;
}

bool HFAnimation::Write(const HostFilename& path) {
  // A limit passed in the first frame leaves nothing to show: writing that would only replace
  // the file there with an empty movie. The ids start again as after a written movie, or the
  // next movie would find none left either.
  if (IsCut() && FramesToWrite() == 0) {
    HostConsolePrint("SWF movie: the first frame alone passes a limit of the format; nothing written");
    Release();
    FDT::RestartCharacterIds();
    return false;
  }
  FArray<PlacementRecord> ordered;
  if (!OrderPlacements(ordered)) {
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
  for (std::size_t i = 0; i < placements_.Count(); ++i) delete placements_[i].list;
  placements_.Clear();
  highestId_ = -1;
  placementCount_ = 0;
  endFrame_ = kMaxFrames;
  endReported_ = false;
}
