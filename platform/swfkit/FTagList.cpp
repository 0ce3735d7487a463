/*
 * Keeps owned tag pointers; a pointer that cannot be stored is deleted at once.
 */
#include "platform/swfkit/FTagList.h"

bool FTagList::Add(FTag* tag) {
  if (!tag) return false;
  if (tags_.Push(tag)) return true;
  delete tag;
  return false;
}

bool FTagList::TakeAll(FTagList& from) {
  const bool moved = tags_.Append(from.tags_.Data(), from.tags_.Count());
  if (moved) {
    // Clearing keeps from's destructor from deleting the tags now held here.
    from.tags_.Clear();
  } else {
    from.DeleteAll();
  }
  return moved;
}

void FTagList::DeleteAll() {
  for (std::size_t i = 0; i < tags_.Count(); ++i) delete tags_[i];
  tags_.Clear();
}
