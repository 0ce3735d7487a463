/*
 * Makes and destroys HostSelection wrappers; the destructor gives the host selection back to its
 * family, so Free releases both.
 */
#include "host/HostSelection.h"

#include "host/HostServices.h"
#include "host/OwnedHandle.h"

HostSelection* HostSelection::Alloc() {
  return NewWrappedHandle(HostServices().selections, [](auto family, auto handle) {
    return new HostSelection(family, handle);
  });
}

void HostSelection::Free(HostSelection*& selection) {
  delete selection;
  selection = nullptr;
}

HostSelection::~HostSelection() { family_->Free(handle_); }
