#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Index-selection family (table word 23): a set of non-negative 32-bit indices. Every operation
// given a null handle does nothing and answers 0; negative indices are never selected.
struct HostSelectionServices {
  HostSelectionData* (*Alloc)();                                     // empty; null on failure
  void (*Free)(HostSelectionData* selection);
  int (*Select)(HostSelectionData* selection, std::int32_t index);   // 0 when it cannot grow
  int (*Deselect)(HostSelectionData* selection, std::int32_t index);
  int (*IsSelected)(const HostSelectionData* selection, std::int32_t index);
  int (*Clear)(HostSelectionData* selection);
  int (*CopyTo)(const HostSelectionData* from, HostSelectionData* to);   // replaces to's set
  std::int32_t (*Count)(const HostSelectionData* selection);
};
