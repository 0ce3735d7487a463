/*
 * Keeps the one open resource set in a file-level pointer that all the static members share. Init
 * must succeed before LoadString can answer true, and Free closes the set so that later loads
 * answer false.
 */
#include "host/HostResource.h"

#include "host/HostServices.h"
#include "host/abi/ResourceServices.h"

namespace {

HostResourceData* g_set = nullptr;

const HostResourceServices* Resources() { return HostServices().resources; }

}  // namespace

bool HostResource::Init(const HostFilename& directory) {
  // Closing first means a second Init never leaves the earlier set open.
  Free();
  const auto* family = Resources();
  if (!family || !family->Open) return false;
  g_set = family->Open(directory.Handle());
  return g_set != nullptr;
}

void HostResource::Free() {
  const auto* family = Resources();
  if (g_set && family && family->Close) family->Close(g_set);
  g_set = nullptr;
}

bool HostResource::IsOpen() { return g_set != nullptr; }

bool HostResource::LoadString(std::int32_t id, HostString& into) {
  const auto* family = Resources();
  // into.Handle() is checked too, so the host is never given a null string handle.
  return g_set && into.Handle() && family && family->LoadString &&
         family->LoadString(g_set, id, into.Handle()) != 0;
}

HostString HostResource::LoadString(std::int32_t id) {
  HostString text;
  (void)LoadString(id, text);  // empty when the set has no such string
  return text;
}

const HostResourceData* HostResource::Handle() { return g_set; }
