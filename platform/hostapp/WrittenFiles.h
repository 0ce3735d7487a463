#pragma once
#include <string>
#include <vector>

#include "host/abi/FileServices.h"

// A file family that passes every call to the host's own and notes each file a successful Close
// put in place, so the command line can tell whether a movie was written.
namespace hostapp {

struct WrittenFile {
  std::string path;
  std::string type;  // the four-character type code given at Open
};

const HostFileServices* RecordingFileFamily();

std::vector<WrittenFile> WrittenFiles();
void ForgetWrittenFiles();

}  // namespace hostapp
