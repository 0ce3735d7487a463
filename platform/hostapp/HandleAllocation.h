#pragma once
#include <new>
#include <utility>

#include "platform/hostapp/Memory.h"

// The host's objects behind handles live in the host's own memory, but their allocation asks the
// allocator for a token first, so that the allocator's fault injection makes it fail like any
// other allocation. The token is given back at once and takes no budget.
namespace hostapp {

inline bool AllocationAllowed() {
  void* token = Allocate(1);
  if (!token) return false;
  Release(token);
  return true;
}

template <typename T, typename... Args>
T* NewHandleObject(Args&&... args) {
  if (!AllocationAllowed()) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

}  // namespace hostapp

namespace hostapp {

// Runs a service body that may allocate; a failed allocation answers 0, so nothing throws back
// across the service table.
template <typename F>
int NoThrow(F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace hostapp
