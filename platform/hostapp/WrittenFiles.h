#pragma once
#include <string>
#include <vector>

#include "host/abi/FileServices.h"

// A file family that passes every call to the host's own and notes each file a successful Close
// put in place, so the command line can tell whether a movie was written. A file that cannot be
// opened, written or put in place is noted with the system's reason, which the command line
// gives when the export ends: the plug-in says which file it could not write.
namespace hostapp {

struct WrittenFile {
  std::string path;
  std::string type;  // the four-character type code given at Open
};

struct FailedFile {
  std::string path;
  std::string reason;
};

const HostFileServices* RecordingFileFamily();

std::vector<WrittenFile> WrittenFiles();
std::vector<FailedFile> FailedFiles();
void ForgetWrittenFiles();  // and the failed ones

}  // namespace hostapp
