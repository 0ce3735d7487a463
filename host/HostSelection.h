#pragma once
#include <cstdint>

#include "host/HostMemory.h"
#include "host/abi/Handles.h"
#include "host/abi/SelectionServices.h"

// A host index selection: a set of non-negative 32-bit indices. The raster stages ask it once per
// pixel, so the membership test calls the host family directly, with no table lookup.
class HostSelection : public HostAllocated {
 public:
  [[nodiscard]] static HostSelection* Alloc();                 // empty; null when the host has none
  static void Free(HostSelection*& selection);   // nulls the pointer

  [[nodiscard]] bool Select(std::int32_t index) { return family_->Select(handle_, index) != 0; }
  [[nodiscard]] bool Deselect(std::int32_t index) { return family_->Deselect(handle_, index) != 0; }
  bool IsSelected(std::int32_t index) const { return family_->IsSelected(handle_, index) != 0; }
  [[nodiscard]] bool Clear() { return family_->Clear(handle_) != 0; }
  [[nodiscard]] bool CopyTo(HostSelection& destination) const {
    return family_->CopyTo(handle_, destination.handle_) != 0;
  }
  std::int32_t Count() const { return family_->Count(handle_); }

  HostSelectionData* Handle() const { return handle_; }

 private:
  HostSelection(const HostSelectionServices* family, HostSelectionData* handle)
      : family_(family), handle_(handle) {}
  ~HostSelection();
  HostSelection(const HostSelection&) = delete;
  HostSelection& operator=(const HostSelection&) = delete;
  const HostSelectionServices* family_;
  HostSelectionData* handle_;
};
