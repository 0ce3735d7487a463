#pragma once
#include <cstdint>

#include "platform/swfkit/FMatrix.h"
#include "platform/swfkit/FTag.h"

// A PlaceObject2 tag that puts a character on the display list at a depth, with an optional
// matrix and clip depth (written only when not 0). No colour transform, ratio or name.
class FCTPlaceObject2 : public FTag {
 public:
  FCTPlaceObject2(std::uint16_t characterId, std::uint16_t depth) : characterId_(characterId), depth_(depth) {}

  void SetMatrix(const FMatrix& matrix) {
    matrix_ = matrix;
    hasMatrix_ = true;
  }
  void SetClipDepth(std::uint16_t depth) { clipDepth_ = depth; }
  void SetDepth(std::uint16_t depth) { depth_ = depth; }
  std::uint16_t Depth() const { return depth_; }
  std::uint16_t CharacterId() const { return characterId_; }

  std::uint16_t Code() const override { return kTagPlaceObject2; }
  void WriteBody(FSWFStream& out) const override;

 private:
  std::uint16_t characterId_;
  std::uint16_t depth_;
  std::uint16_t clipDepth_ = 0;
  bool hasMatrix_ = false;
  FMatrix matrix_;
};
