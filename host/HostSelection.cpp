#include "host/HostSelection.h"

#include "host/HostServices.h"

HostSelection* HostSelection::Alloc() {
  const HostSelectionServices* family = HostServices().selections;
  HostSelectionData* handle = family && family->Alloc ? family->Alloc() : nullptr;
  if (!handle) return nullptr;
  HostSelection* selection = new HostSelection(family, handle);
  if (!selection) family->Free(handle);
  return selection;
}

void HostSelection::Free(HostSelection*& selection) {
  delete selection;
  selection = nullptr;
}

HostSelection::~HostSelection() { family_->Free(handle_); }
