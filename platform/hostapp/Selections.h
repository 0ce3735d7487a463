#pragma once
#include <cstdint>
#include <vector>

#include "host/abi/Handles.h"
#include "host/abi/SelectionServices.h"

// A host index selection: one bit per index, grown as indices are selected.
struct HostSelectionData {
  std::vector<std::uint64_t> words;
  std::int32_t count = 0;
};

namespace hostapp {

const HostSelectionServices* SelectionFamily();

// Host-side helpers for the scene model. NewSelection answers null when the allocator refuses.
HostSelectionData* NewSelection();
void FreeSelection(HostSelectionData* handle);
bool SelectIndex(HostSelectionData* handle, std::int32_t index);
bool IsIndexSelected(const HostSelectionData* handle, std::int32_t index);

}  // namespace hostapp
