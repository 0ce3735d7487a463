#include "plugin/PluginMain.h"

#include <cstring>

#include "host/HostGeneral.h"
#include "host/HostResource.h"
#include "host/HostServices.h"
#include "plugin/ExportCommand.h"

namespace {

// The path buffer holds 1023 characters and the terminating zero.
constexpr std::size_t kPathBufferSize = 1024;

std::int32_t g_useCount = 0;
char g_pluginPath[kPathBufferSize] = {};

std::int32_t Load(const void* table, const char* path) {
  ++g_useCount;
  if (g_useCount != 1) return 1;
  const auto* services = static_cast<const HostServiceTable*>(table);
  // A path that does not fit the buffer is refused rather than cut: a cut path would point at
  // another directory and so at other resources.
  if (!services || services->version < kHostMinimumVersion || !path ||
      std::strlen(path) >= kPathBufferSize) {
    --g_useCount;
    return -3;
  }
  (void)HostInitServiceTable(services);  // refuses only a null table, tested above
  std::memcpy(g_pluginPath, path, std::strlen(path) + 1);
  return 1;
}

std::int32_t Unload() {
  if (g_useCount > 0 && --g_useCount == 0) StopPlugin();
  return 1;
}

}  // namespace

std::int32_t PluginMain(std::int32_t message, void* data1, void* /*data2*/, const char* path) {
  switch (message) {
    case 1: return Load(data1, path);
    case 2: return StartPlugin() ? 1 : 0;
    case 3: return Unload();
    case 4: return 2;
    default: return -1;
  }
}

const char* PluginPath() { return g_pluginPath; }

HostFilename HostPluginDirectory() { return HostFilename(g_pluginPath).DirectoryPart(); }

std::int32_t PluginUseCount() { return g_useCount; }

bool StartPlugin() {
  // A directory lost for want of memory would look for the resources somewhere else.
  HostFilename path, directory;
  if (!path.SetText(g_pluginPath) || !path.DirectoryPart(directory)) {
    HostConsolePrint("Ravelin: no memory to find the plug-in's directory; the plug-in does not start");
    return false;
  }
  if (!HostResource::Init(directory)) return false;  // the host tells what is wrong with them
  if (RegisterExportCommand() == 0) {
    HostConsolePrint("Ravelin: no memory to register the export command; the plug-in does not start");
    return false;
  }
  return true;
}

void StopPlugin() {
  ReleaseExportCommand();
  HostResource::Free();
}
