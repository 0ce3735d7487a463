/*
 * Loads the plug-in library with dlopen, finds its single entry function and passes it numbered
 * messages: Open, then Load (1), Start (2) and End (3). Each message returns the plug-in's answer,
 * and -1 while no library is open.
 */
#include "platform/hostapp/PluginLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace hostapp {

PluginLoader::~PluginLoader() { Close(); }

bool PluginLoader::Open(const std::string& path) {
  // Reopening first unloads any library already held.
  Close();
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  // Falls back to the given path when it cannot be made absolute; Path() keeps it even after
  // Close.
  path_ = ec ? path : absolute.string();
  if (!std::filesystem::exists(path_, ec)) {
    error_ = "no such file";
    return false;
  }
  // RTLD_NOW resolves every symbol here, so a library with unresolved symbols fails now rather
  // than during a later message.
  library_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    error_ = why ? why : "the library cannot be opened";
    return false;
  }
  entry_ = reinterpret_cast<Entry>(dlsym(library_, "qz7_main"));
  if (!entry_) {
    error_ = "the library has no entry point qz7_main";
    Close();
    return false;
  }
  error_.clear();
  return true;
}

std::int32_t PluginLoader::Send(std::int32_t message, void* data1, void* data2, const char* path) {
  return entry_ ? entry_(message, data1, data2, path) : -1;
}

std::int32_t PluginLoader::Load(const HostServiceTable& table) {
  return Send(1, const_cast<HostServiceTable*>(&table), nullptr, path_.c_str());
}

std::int32_t PluginLoader::Start() { return Send(2); }

std::int32_t PluginLoader::End() { return Send(3); }

void PluginLoader::Close() {
  // Cleared first, so IsOpen() is false from here on.
  entry_ = nullptr;
  if (library_) dlclose(library_);
  library_ = nullptr;
}

std::string DefaultPluginPath() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Reads /proc/self/exe; when that fails, the current working directory is used instead.
  const auto dir = ec ? std::filesystem::current_path() : self.parent_path();
  return (dir / "RavelinR2M.vbm").string();
}

}  // namespace hostapp
