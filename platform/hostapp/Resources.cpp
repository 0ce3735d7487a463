/*
 * Loads a plug-in's resource folder into memory and serves it through the resource service table.
 * OpenService reads the res folder of the plug-in directory with ReadResourceSet and returns a
 * heap handle owning the ResourceSet; CloseService deletes that handle. ReadResourceSet reads
 * strings.txt first, then each dialog-ID.txt layout, and fills the caller's set only after all of
 * them succeed. The lookups only read the set, so their pointers stay valid until the handle is
 * closed.
 */
#include "platform/hostapp/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/hostapp/Console.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/ResourceFiles.h"
#include "platform/hostapp/Strings.h"

struct HostResourceData {
  hostapp::ResourceSet set;
};

namespace hostapp {
namespace {

namespace fs = std::filesystem;

// The whole file goes into `text` as raw bytes, because binary mode keeps line endings as stored.
bool ReadFile(const fs::path& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot be read";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The id in a layout file's name "dialog-ID.txt"; 0 for any other name.
std::int32_t LayoutIdOfName(const std::string& name) {
  const std::string prefix = "dialog-", suffix = ".txt";
  // At least one character must sit between prefix and suffix, so "dialog-.txt", at 11 characters,
  // is refused.
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Nine digits at most keep the value below the 32-bit limit, so stol cannot overflow.
  // "dialog-42.txt" gives 42, while "dialog-0.txt" gives 0 and is skipped like a foreign file.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<std::int32_t>(std::stol(digits));
}

HostResourceData* OpenService(const HostFilenameData* directory) {
  const std::string base = FilenamePath(directory);
  if (base.empty()) {
    ConsolePrint("resources: no plug-in directory given");
    return nullptr;
  }
  auto* handle = new HostResourceData;
  std::string error;
  if (!ReadResourceSet((fs::path(base) / "res").string(), handle->set, error)) {
    ConsolePrint(("resources: " + error).c_str());
    delete handle;
    return nullptr;
  }
  return handle;
}

void CloseService(HostResourceData* handle) { delete handle; }

int LoadStringService(const HostResourceData* handle, std::int32_t id, HostStringData* into) {
  if (!handle || !into) return 0;
  const auto found = handle->set.strings.find(id);
  if (found == handle->set.strings.end()) return 0;
  return SetStringText(into, found->second) ? 1 : 0;
}

}  // namespace

bool ReadResourceSet(const std::string& folder, ResourceSet& set, std::string& error) {
  // Reading into a local set and moving it into `set` only at the end leaves the caller's set
  // untouched on any failure.
  ResourceSet read;
  read.folder = folder;
  std::string text;
  const fs::path strings = fs::path(folder) / "strings.txt";
  if (!ReadFile(strings, text, error) ||
      !ParseStringTable(text, strings.string(), read.strings, error)) {
    return false;
  }
  std::error_code ec;
  // Because ec is given, a folder that cannot be opened does not throw: the loop runs no times and
  // the error is reported after it.
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    const std::int32_t id = LayoutIdOfName(item.path().filename().string());
    if (id == 0) continue;
    DialogLayout layout;
    if (!ReadFile(item.path(), text, error) ||
        !ParseDialogLayout(text, item.path().string(), layout, error)) {
      return false;
    }
    if (layout.id != id) {
      error = item.path().string() + ": holds dialog " + std::to_string(layout.id) +
              ", its name says " + std::to_string(id);
      return false;
    }
    // emplace keeps the first layout listed for an id, so a dialog-07.txt beside dialog-7.txt adds
    // nothing.
    read.dialogs.emplace(id, std::move(layout));
  }
  if (ec) {
    error = folder + ": cannot be listed: " + ec.message();
    return false;
  }
  set = std::move(read);
  return true;
}

const HostResourceServices* ResourceFamily() {
  static const HostResourceServices family = {OpenService, CloseService, LoadStringService};
  return &family;
}

const ResourceSet* ResourceSetOf(const HostResourceData* handle) {
  return handle ? &handle->set : nullptr;
}

const DialogLayout* FindDialogLayout(const HostResourceData* handle, std::int32_t id) {
  if (!handle) return nullptr;
  const auto found = handle->set.dialogs.find(id);
  return found == handle->set.dialogs.end() ? nullptr : &found->second;
}

}  // namespace hostapp
