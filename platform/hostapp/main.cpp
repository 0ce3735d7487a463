#include <cstdio>
#include <string>
#include <vector>

#include "platform/hostapp/CommandLine.h"
#include "platform/hostapp/HeadlessExport.h"
#include "platform/hostapp/HeapTuning.h"

int main(int argc, char** argv) {
  hostapp::RestartWithTunedHeap(argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  hostapp::CommandLine options;
  std::string error;
  if (!hostapp::ParseCommandLine(arguments, options, error)) {
    std::fprintf(stderr, "ravelin: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(hostapp::CommandLineHelp().c_str(), stdout);
    return 0;
  }
  return hostapp::RunHeadlessExport(options);
}
