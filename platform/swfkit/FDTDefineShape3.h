#pragma once
#include <cstdint>

#include "platform/swfkit/FDT.h"
#include "platform/swfkit/FRect.h"
#include "platform/swfkit/FShapeRecords.h"
#include "platform/swfkit/FStyles.h"

// A DefineShape3 tag: id, bounds, the fill and line style arrays (RGBA colours), the style index
// widths, and the shape records. Styles come first; CloseStyles fixes the index widths (the bits
// each style count needs, so a kind without styles takes no bits), and the records that follow
// are packed at once. The End record closes the records.
class FDTDefineShape3 : public FDT {
 public:
  explicit FDTDefineShape3(const FRect& bounds);

  // The 1-based index of the new style, or 0 when the styles are already closed or full.
  std::uint32_t AddFill(const FFillStyleSolid& fill);
  std::uint32_t AddLine(const FLineStyle& line);
  void CloseStyles();

  // Records before CloseStyles close the styles first; records after the End are ignored.
  void AddRecord(const FShapeRecChange& record);
  void AddRecord(const FShapeRecEdgeStraight& record);
  void AddRecord(const FShapeRecEnd& record);

  int FillBits() const { return fillBits_; }
  int LineBits() const { return lineBits_; }

  std::uint16_t Code() const override { return kTagDefineShape3; }
  void WriteBody(FSWFStream& out) const override;
  // Complete once the End record is in and no byte was lost.
  bool IsComplete() const override { return ended_ && !lostStyle_ && !body_.Failed() && HasCharacterId(); }

 private:
  bool BeginRecord();

  static constexpr std::uint32_t kMaxStyles = 0x7FFF;  // an index width has 4 bits

  FRect bounds_;
  FArray<FFillStyleSolid> fills_;
  FArray<FLineStyle> lines_;
  bool closed_ = false;
  bool ended_ = false;
  bool lostStyle_ = false;
  int fillBits_ = 0;
  int lineBits_ = 0;
  FSWFStream body_;  // everything after the style arrays: widths and records
};
