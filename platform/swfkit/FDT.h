#pragma once
#include <cstdint>

#include "platform/swfkit/FTag.h"

// A definition tag: it takes the next character id of the movie being built. Ids run 1, 2, 3 ...
// up to the format's 16-bit limit and start again at 1 once a movie file has been written.
class FDT : public FTag {
 public:
  // 0 when every id of the movie is used up: such a definition must not be written.
  std::uint16_t GetCharacterId() const { return characterId_; }
  bool HasCharacterId() const { return characterId_ != 0; }

  static void RestartCharacterIds();

 protected:
  FDT();

 private:
  std::uint16_t characterId_;
};
