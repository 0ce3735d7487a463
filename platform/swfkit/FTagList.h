#pragma once
#include <cstddef>

#include "platform/swfkit/FArray.h"
#include "platform/swfkit/FTag.h"

// An ordered list of tags that owns them: a tag added is deleted with the list, and a tag the
// list cannot take is deleted at once, so no tag is ever lost track of.
class FTagList {
 public:
  FTagList() = default;
  ~FTagList() { DeleteAll(); }
  FTagList(const FTagList&) = delete;
  FTagList& operator=(const FTagList&) = delete;

  // Takes the tag; false (the tag deleted, or null given) when it could not be stored.
  bool Add(FTag* tag);
  // Moves every tag of `from` to the end of this list in order; tags that do not fit are
  // deleted and the answer is false.
  bool TakeAll(FTagList& from);
  void DeleteAll();
  // Makes room for n tags in all, so that adding them cannot fail on the list's side.
  bool Reserve(std::size_t n) { return tags_.Reserve(n); }

  std::size_t Count() const { return tags_.Count(); }
  FTag* At(std::size_t i) const { return tags_[i]; }

 private:
  FArray<FTag*> tags_;
};
