#include "platform/hostapp/Strings.h"

// Placeholder until the string family lands.
namespace hostapp {
std::string StringText(const HostStringData*) { return {}; }
}  // namespace hostapp
