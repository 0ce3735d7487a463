#include "platform/swfkit/FDT.h"

#include <atomic>

namespace {
// One movie is built at a time, by the export worker.
std::atomic<std::uint32_t> g_nextCharacterId{1};

std::uint16_t TakeCharacterId() {
  std::uint32_t id = g_nextCharacterId.load();
  while (id <= 0xFFFF && !g_nextCharacterId.compare_exchange_weak(id, id + 1)) {
  }
  return id <= 0xFFFF ? static_cast<std::uint16_t>(id) : 0;
}
}  // namespace

FDT::FDT() : characterId_(TakeCharacterId()) {}

void FDT::RestartCharacterIds() { g_nextCharacterId = 1; }
