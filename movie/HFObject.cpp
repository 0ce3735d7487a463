#include "movie/HFObject.h"

#include "export/OutOfMemory.h"
#include "movie/PlacementBook.h"
#include "platform/swfkit/FCTPlaceObject2.h"
#include "platform/swfkit/FCTRemoveObject.h"
#include "platform/swfkit/FTagList.h"
#include "platform/swfkit/FlashAssert.h"

// Asked before the shape was defined; 102 is the removal of a placement already removed.
std::int32_t HFObject::CharacterId() const {
  if (characterId < 0) FlashAssert("HFObject", 103);
  return characterId;
}

void HFObject::Place(FTagList& tags, PlacementBook* placements, std::int32_t frame, std::uint16_t clipDepth) {
  const std::int32_t id = CharacterId();
  if (!placements || id < 0) return;
  // A placement lost for want of memory leaves the shape out of its frame; the export stops
  // after the frame.
  PlacementList* list = placements->PlacementsOf(id);
  if (!list || !list->records.ReserveOneMore()) {
    SetOutOfMemory();
    return;
  }
  if (!placements->TakePlacement(frame)) return;
  auto* tag = new FCTPlaceObject2(static_cast<std::uint16_t>(id), layerKey);
  if (!tag) {
    SetOutOfMemory();
    return;
  }
  tag->SetClipDepth(clipDepth);
  if (!tags.Add(tag)) {
    SetOutOfMemory();
    return;
  }
  list->records.Push(PlacementRecord{tag, nullptr, layerKey});  // room was reserved
}

void HFObject::RemoveFromFrame(FTagList& tags, PlacementBook* placements) {
  const std::int32_t id = CharacterId();
  PlacementList* list = placements ? placements->PlacementsOf(id) : nullptr;
  // A removal is emitted only when it can be linked to the placement it ends: an unlinked one
  // would keep its provisional depth and could take another shape off the picture.
  if (placements && !list) {
    SetOutOfMemory();
    return;
  }
  if (!list || list->records.IsEmpty()) {
    FlashAssert("HFObject", 96);
    return;
  }
  PlacementRecord& last = list->records.Last();
  if (!last.place) {
    FlashAssert("HFObject", 101);
    return;
  }
  if (last.remove) {
    FlashAssert("HFObject", 102);
    return;
  }
  // A removal lost for want of memory would leave the shape standing in the frames after.
  auto* tag = new FCTRemoveObject(static_cast<std::uint16_t>(id), layerKey);
  if (tag && tags.Add(tag)) last.remove = tag;
  else SetOutOfMemory();
}
