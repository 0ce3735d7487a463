#pragma once
#include <cstdint>

// The record a plug-in hands to the host when it registers a menu command (plug-in type 7):
// seven words, zeroed first. Its size is given as on the 32-bit host, 4 bytes a word.
struct HostCommandRecord {
  void* helpText = nullptr;       // HostStringData*
  void* icon = nullptr;           // HostBitmapData*
  void* invoke = nullptr;         // HostCommandInvoke
  void* queryState = nullptr;     // HostCommandQueryState
  void* restoreDialog = nullptr;  // HostCommandRestoreDialog
  void* reserved5 = nullptr;
  void* reserved6 = nullptr;
};

constexpr int kHostCommandPluginType = 7;
constexpr int kHostCommandRecordSize = 28;

using HostCommandInvoke = std::int32_t (*)();
using HostCommandQueryState = std::int32_t (*)();
using HostCommandRestoreDialog = std::int32_t (*)(void* layoutData);

// QueryState: the command can be chosen.
constexpr std::int32_t kHostCommandEnabled = 0x40000000;

static_assert(sizeof(HostCommandRecord) == 7 * sizeof(void*), "the record has 7 words");
