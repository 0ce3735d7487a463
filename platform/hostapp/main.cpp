#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hostapp/CommandLine.h"
#include "platform/hostapp/HeadlessExport.h"
#include "platform/hostapp/HeapTuning.h"

namespace {

// Writes the text asked for (--help, --version) to stdout; a text that does not arrive whole, on
// a full disk or a closed pipe, is a failure like any other write.
int PrintAsked(const std::string& text, const char* what) {
  errno = 0;
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written) return 0;
  const int saved = errno;
  std::fprintf(stderr, "ravelin: cannot write %s to the standard output (%s)\n", what,
               saved ? std::strerror(saved) : "write error");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  hostapp::RestartWithTunedHeap(argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  hostapp::CommandLine options;
  std::string error;
  if (!hostapp::ParseCommandLine(arguments, options, error)) {
    std::fprintf(stderr, "ravelin: %s\n", error.c_str());
    return 2;
  }
  if (options.help) return PrintAsked(hostapp::CommandLineHelp(), "the help text");
  if (options.version) return PrintAsked(hostapp::VersionText(), "the version");
  return hostapp::RunHeadlessExport(options);
}
