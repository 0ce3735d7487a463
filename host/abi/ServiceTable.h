#pragma once
#include <cstddef>
#include <cstdint>

// The table of host services handed to the plug-in with message 1. It keeps the word order of
// the 32-bit host: word 0 is the version, and the family at byte offset 4k there sits in word k
// here, with pointer-sized words. Unused words are null.

struct HostGeneralServices;
struct HostContainerServices;
struct HostStringServices;
struct HostBitmapServices;
struct HostChannelServices;
struct HostFilenameServices;
struct HostFileServices;
struct HostDialogServices;
struct HostResourceServices;
struct HostNodeServices;
struct HostTagServices;
struct HostObjectServices;
struct HostDocumentServices;
struct HostThreadServices;
struct HostMaterialServices;
struct HostTextureTagServices;
struct HostSelectionServices;
struct HostViewServices;
struct HostAdjacencyServices;

// The host version this plug-in needs at least.
constexpr std::intptr_t kHostMinimumVersion = 7300;

struct HostServiceTable {
  std::intptr_t version;                          // word 0
  const HostGeneralServices* general;             // word 1 (+4)
  const void* unused2;
  const void* unused3;
  const HostContainerServices* containers;        // word 4 (+16)
  const HostStringServices* strings;              // word 5 (+20)
  const HostBitmapServices* bitmaps;              // word 6 (+24)
  const void* unused7;
  const HostChannelServices* channels;            // word 8 (+32)
  const HostFilenameServices* filenames;          // word 9 (+36)
  const HostFileServices* files;                  // word 10 (+40)
  const void* unused11;
  const HostDialogServices* dialogs;              // word 12 (+48)
  const void* unused13;
  const void* unused14;
  const HostResourceServices* resources;          // word 15 (+60)
  const HostNodeServices* nodes;                  // word 16 (+64)
  const HostTagServices* tags;                    // word 17 (+68)
  const HostObjectServices* objects;              // word 18 (+72)
  const HostDocumentServices* documents;          // word 19 (+76)
  const HostThreadServices* threads;              // word 20 (+80)
  const HostMaterialServices* materials;          // word 21 (+84)
  const HostTextureTagServices* textureTags;      // word 22 (+88)
  const HostSelectionServices* selections;        // word 23 (+92)
  const void* unused24;
  const void* unused25;
  const void* unused26;
  const void* unused27;
  const HostViewServices* views;                  // word 28 (+112)
  const void* unused29;
  const HostAdjacencyServices* adjacency;         // word 30 (+120)
  const void* unused31;
  const void* unused32;
  const void* unused33;
  const void* unused34;
  const void* unused35;
};

static_assert(sizeof(HostServiceTable) == 36 * sizeof(void*), "the table has 36 words");
static_assert(offsetof(HostServiceTable, adjacency) == 30 * sizeof(void*));
