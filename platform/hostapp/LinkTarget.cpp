/*
 * Follows a path's chain of symbolic links one hop at a time, with lstat to see whether the path
 * is a link and readlink to take its target. The path ends as the first name that is not a link or
 * does not exist.
 */
#include "platform/hostapp/LinkTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hostapp/FilenameParts.h"

namespace hostapp {
namespace {

constexpr int kMaxLinks = 40;

std::string Because(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

bool FollowLinks(std::string& path, std::string& reason) {
  // As many links as the system follows when it opens a path, and not one more.
  for (int hop = 0;; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    // After 40 links have been followed, a 41st link fails with ELOOP.
    if (hop == kMaxLinks) break;
    // When lstat reports a size of zero, 255 bytes are guessed; one byte more than the size is
    // asked for.
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length <= 0) {
      reason = Because(path, length < 0 ? errno : EINVAL);
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    // A relative target is read from the link's own folder, so a link sub/a to b leads to sub/b.
    path = link.front() == '/' ? link : JoinPath(DirectoryOf(path), link);
  }
  reason = Because(path, ELOOP);
  return false;
}

}  // namespace hostapp
