#include "movie/PlacementBook.h"

#include <cstdio>

#include "host/HostGeneral.h"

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

PlacementList* PlacementBook::PlacementsOf(std::int32_t characterId) {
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

void PlacementBook::EndBefore(std::int32_t frame, const char* reason) {
  if (frame < endFrame_) endFrame_ = frame;
  if (endReported_) return;
  endReported_ = true;
  char text[200];
  std::snprintf(text, sizeof text, "SWF movie: %s; the movie is cut to its first %d frame%s", reason, frame,
                frame == 1 ? "" : "s");
  HostConsolePrint(text);
}

bool PlacementBook::TakePlacement(std::int32_t frame) {
  if (placementCount_ >= kMaxPlacements) {
    EndBefore(frame, "more than 65535 placements");
    return false;
  }
  ++placementCount_;
  return true;
}

void PlacementBook::NoCharacterIdLeft(std::int32_t frame) {
  EndBefore(frame, "no character id left for another shape (at most 65535 per movie)");
}

bool PlacementBook::OrderPlacements(FArray<PlacementRecord>& ordered) {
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

void PlacementBook::Clear() {
  for (std::size_t i = 0; i < placements_.Count(); ++i) delete placements_[i].list;
  placements_.Clear();
  highestId_ = -1;
  placementCount_ = 0;
  endFrame_ = kMaxFrames;
  endReported_ = false;
}
