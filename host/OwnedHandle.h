#pragma once

// Handle ownership shared by the owning wrappers (HostString, HostFilename, HostContainer),
// whose families start with their shared empty handle and offer Alloc and Free.

// A new handle of the family, its shared empty handle when the host has no memory left, or null
// without the family.
template <typename Family>
auto NewOwnedHandle(const Family* family) -> decltype(family->empty) {
  if (!family) return nullptr;
  auto handle = family->Alloc ? family->Alloc() : nullptr;
  return handle ? handle : family->empty;
}

// What a wrapper holds after its handle moved away.
template <typename Family>
auto EmptyHandle(const Family* family) -> decltype(family->empty) {
  return family ? family->empty : nullptr;
}

// Frees the handle unless it is null or the shared empty handle, and nulls it.
template <typename Family, typename Data>
void ReleaseOwnedHandle(const Family* family, Data*& handle) {
  if (family && handle && handle != family->empty && family->Free) family->Free(handle);
  handle = nullptr;
}
