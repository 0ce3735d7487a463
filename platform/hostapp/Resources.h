#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "host/abi/ResourceServices.h"
#include "platform/hostapp/DialogLayout.h"

// The resource family: a plug-in's resource set is the res/ folder of its directory, holding
// strings.txt (the string table) and one dialog-ID.txt per dialog layout.
namespace hostapp {

struct ResourceSet {
  std::string folder;  // the res/ folder read
  std::map<std::int32_t, std::string> strings;
  std::map<std::int32_t, DialogLayout> dialogs;
};

// Reads the set in `folder`; false with `error` naming the file and what is wrong.
bool ReadResourceSet(const std::string& folder, ResourceSet& set, std::string& error);

const HostResourceServices* ResourceFamily();

// The set behind an open handle; null for null.
const ResourceSet* ResourceSetOf(const HostResourceData* handle);

// Dialog layout `id` of an open set; null when the set has none.
const DialogLayout* FindDialogLayout(const HostResourceData* handle, std::int32_t id);

}  // namespace hostapp
