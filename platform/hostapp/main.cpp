#include <cstdio>
#include <cstring>
#include <string>

#include "platform/hostapp/Console.h"
#include "platform/hostapp/PluginLoader.h"
#include "platform/hostapp/ServiceTable.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: ravelin [--plugin PATH]\n"
      "  Loads the Ravelin plug-in, starts it and ends it again.\n"
      "  --plugin PATH   the plug-in library (default: RavelinR2M.vbm beside ravelin)\n"
      "  --help          this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string pluginPath = hostapp::DefaultPluginPath();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      PrintUsage();
      return 0;
    }
    if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc) {
      pluginPath = argv[++i];
      continue;
    }
    std::fprintf(stderr, "ravelin: unknown option '%s' (see ravelin --help)\n", argv[i]);
    return 2;
  }

  hostapp::PluginLoader plugin;
  if (!plugin.Open(pluginPath)) {
    std::fprintf(stderr, "ravelin: cannot load the plug-in %s: %s\n", pluginPath.c_str(),
                 plugin.Error().c_str());
    return 3;
  }
  const std::int32_t loaded = plugin.Load(hostapp::ServiceTable());
  if (loaded != 1) {
    std::fprintf(stderr, "ravelin: the plug-in %s refused to load (answer %d)\n",
                 plugin.Path().c_str(), loaded);
    return 3;
  }
  const std::int32_t started = plugin.Start();
  std::fprintf(stderr, "ravelin: plug-in %s loaded, start answered %d\n", plugin.Path().c_str(),
               started);
  plugin.End();
  return started == 1 ? 0 : 3;
}
