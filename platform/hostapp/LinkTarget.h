#pragma once
#include <string>

namespace hostapp {

// The file that writing `path` replaces: the end of its chain of symbolic links (which need not
// exist yet), so that a write puts a new file where the link points and the link stays. False
// with the reason, naming the path, when the chain does not end.
bool FollowLinks(std::string& path, std::string& reason);

}  // namespace hostapp
