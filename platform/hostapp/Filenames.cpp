#include "platform/hostapp/Filenames.h"

// Placeholder until the file-name family lands.
namespace hostapp {
std::string FilenamePath(const HostFilenameData*) { return {}; }
}  // namespace hostapp
