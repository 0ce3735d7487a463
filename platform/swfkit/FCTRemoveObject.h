#pragma once
#include <cstdint>

#include "platform/swfkit/FTag.h"

// A RemoveObject tag: takes the character at a depth off the display list.
class FCTRemoveObject : public FTag {
 public:
  FCTRemoveObject(std::uint16_t characterId, std::uint16_t depth) : characterId_(characterId), depth_(depth) {}

  void SetDepth(std::uint16_t depth) { depth_ = depth; }
  std::uint16_t Depth() const { return depth_; }
  std::uint16_t CharacterId() const { return characterId_; }

  std::uint16_t Code() const override { return kTagRemoveObject; }
  void WriteBody(FSWFStream& out) const override {
    out.WriteWord(characterId_);
    out.WriteWord(depth_);
  }

 private:
  std::uint16_t characterId_;
  std::uint16_t depth_;
};
