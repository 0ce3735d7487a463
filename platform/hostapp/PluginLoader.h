#pragma once
#include <cstdint>
#include <string>

#include "host/abi/ServiceTable.h"

// Loads a plug-in library and speaks its entry protocol.
namespace hostapp {

class PluginLoader {
 public:
  PluginLoader() = default;
  ~PluginLoader();
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;

  // Opens the library and finds qz7_main; false with Error() set when either fails.
  bool Open(const std::string& path);

  // Message 1 with the table and the library's path; the plug-in's answer (-3: refused).
  std::int32_t Load(const HostServiceTable& table);
  std::int32_t Start();  // message 2
  std::int32_t End();    // message 3
  std::int32_t Send(std::int32_t message, void* data1 = nullptr, void* data2 = nullptr,
                    const char* path = nullptr);

  void Close();
  bool IsOpen() const { return entry_ != nullptr; }
  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

 private:
  using Entry = std::int32_t (*)(std::int32_t, void*, void*, const char*);
  void* library_ = nullptr;
  Entry entry_ = nullptr;
  std::string path_;
  std::string error_;
};

// The plug-in library beside the running executable.
std::string DefaultPluginPath();

}  // namespace hostapp
