#pragma once
#include "export/OutOfMemory.h"
#include "host/HostServices.h"

// Handle ownership shared by the owning wrappers (HostString, HostFilename, HostContainer),
// whose families start with their shared empty handle and offer Alloc and Free.

// A new handle of the family, its shared empty handle when the host has no memory left, or null
// without the family. The empty handle reads as no data, so a caller would go on with a wrong
// result: a refused handle raises the out-of-memory flag, and a running export stops after its
// frame and says so.
template <typename Family>
auto NewOwnedHandle(const Family* family) -> decltype(family->empty) {
  if (!family) return nullptr;
  auto handle = family->Alloc ? family->Alloc() : nullptr;
  if (handle) return handle;
  if (family->Alloc) SetOutOfMemory();
  return family->empty;
}

// Frees the handle unless it is null or the shared empty handle, and nulls it.
template <typename Family, typename Data>
void ReleaseOwnedHandle(const Family* family, Data*& handle) {
  if (family && handle && handle != family->empty && family->Free) family->Free(handle);
  handle = nullptr;
}

// The handle of one owning wrapper, its family found in the table word `Word`. A moved-from
// wrapper holds the shared empty handle. Copying is the wrapper's own: it copies the content.
template <typename Family, typename Data, const Family* HostServiceTable::*Word>
class OwnedHandle {
 public:
  Data* Handle() const { return handle_; }
  // False for the shared empty handle, which stands in when the host had no memory, or none.
  // Needs the family's definition (host/abi) where it is used.
  bool IsAllocated() const { return handle_ && handle_ != EmptyOf(); }

 protected:
  static const Family* FamilyOf() { return HostServices().*Word; }

  OwnedHandle() : handle_(NewOwnedHandle(FamilyOf())) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = EmptyOf();
  }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      ReleaseOwnedHandle(FamilyOf(), handle_);
      handle_ = other.handle_;
      other.handle_ = EmptyOf();
    }
    return *this;
  }
  ~OwnedHandle() { ReleaseOwnedHandle(FamilyOf(), handle_); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  Data* handle_;

 private:
  static Data* EmptyOf() {
    const Family* family = FamilyOf();
    return family ? family->empty : nullptr;
  }
};

// Allocates the family's host object and, through make(family, handle), the plug-in object
// around it; null when either fails (the host object is then given back), with the
// out-of-memory flag raised as for an owned handle.
template <typename Family, typename Make>
auto NewWrappedHandle(const Family* family, Make make) -> decltype(make(family, nullptr)) {
  auto handle = family && family->Alloc ? family->Alloc() : nullptr;
  if (!handle) {
    if (family && family->Alloc) SetOutOfMemory();
    return nullptr;
  }
  auto wrapper = make(family, handle);
  if (!wrapper) {
    family->Free(handle);
    SetOutOfMemory();
  }
  return wrapper;
}
