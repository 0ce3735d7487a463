#include "platform/hostapp/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/hostapp/FilenameParts.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/LinkTarget.h"
#include "platform/hostapp/HandleAllocation.h"

// An open file writes into a temporary file beside its target; Close renames it over the target.
// The target is the file a link names, so a link stays a link, and a replaced file keeps its
// permissions.
struct HostFileData {
  int fd = -1;
  bool failed = false;   // a write went wrong: Close publishes nothing
  std::string target;
  std::string temporary;
  std::string reason;    // why the last operation failed, in the system's words
};

namespace hostapp {
namespace {

std::atomic<bool> g_failNextWrite{false};
std::atomic<bool> g_replaceReadOnly{false};
std::atomic<std::uint64_t> g_temporaryCounter{0};

// The file KeepUnreplaced names, by its device and inode.
std::mutex g_keptMutex;
bool g_keeping = false;
dev_t g_keptDevice = 0;
ino_t g_keptInode = 0;

// No write bit at all, or none for this user: root may write anything, but a file with no write
// bit was still meant to stay as it is.
bool IsReadOnly(const std::string& path, mode_t mode) {
  return (mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool IsKept(const struct stat& info) {
  std::lock_guard<std::mutex> lock(g_keptMutex);
  return g_keeping && info.st_dev == g_keptDevice && info.st_ino == g_keptInode;
}

void Abandon(HostFileData* f) {
  if (f->fd < 0) return;
  ::close(f->fd);
  ::unlink(f->temporary.c_str());
  f->fd = -1;
  f->failed = false;
}

std::string Because(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The process id of a temporary's name "PREFIX PID-N.tmp"; 0 when the name is not of that form.
long TemporaryOwner(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const char* p = name.c_str() + prefix.size();
  char* end = nullptr;
  const long pid = std::strtol(p, &end, 10);
  if (end == p || *end != '-' || pid <= 0) return 0;
  p = end + 1;
  std::strtoull(p, &end, 10);
  if (end == p || std::strcmp(end, ".tmp") != 0) return 0;
  return pid;
}

// Removes temporaries of the target that a process which no longer runs left behind (a kill
// during a write). Only regular files of this user in our own naming are touched, never the kept
// file, whatever its name; those of a running process, this one included, are its business.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string prefix = TemporaryNamePrefix(target);
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    const long pid = TemporaryOwner(name, prefix);
    if (pid == 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = JoinPath(directory, name);
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        !IsKept(info)) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(listing);
}

// Creates a new temporary file in the target's directory, never opening an existing one.
bool CreateTemporary(HostFileData* f, mode_t mode, bool keepMode) {
  const std::string prefix = JoinPath(DirectoryOf(f->target), TemporaryNamePrefix(f->target));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + std::to_string(::getpid()) + "-" +
                                  std::to_string(g_temporaryCounter.fetch_add(1)) + ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (keepMode && ::fchmod(fd, mode) != 0) {
        f->reason = Because(candidate, errno);
        ::close(fd);
        ::unlink(candidate.c_str());
        return false;
      }
      f->fd = fd;
      f->temporary = candidate;
      f->failed = false;
      return true;
    }
    if (errno != EEXIST) {
      const std::string directory = DirectoryOf(f->target);
      f->reason = Because(directory.empty() ? "." : directory, errno);
      return false;
    }
  }
  f->reason = Because(DirectoryOf(f->target), EEXIST);
  return false;
}

// Whether the existing file may be replaced: regular files only, never the kept one, and a
// read-only one only when the host was told to replace such files. Its permissions go to the new
// file.
bool MayReplace(HostFileData* f, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) {
    f->reason = Because(f->target, EISDIR);
    return false;
  }
  if (IsKept(info)) {
    f->reason = f->target + ": it is the scene being exported, so it is not replaced";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    f->reason = f->target + ": not a regular file, so it is not replaced";
    return false;
  }
  if (!g_replaceReadOnly && IsReadOnly(f->target, info.st_mode)) {
    f->reason = f->target + ": the file is read-only, so it is not replaced";
    return false;
  }
  return true;
}

bool OpenTarget(HostFileData* f, const std::string& path) {
  f->reason.clear();
  f->target = path;
  if (f->target.empty() || FileOf(f->target).empty()) {
    f->reason = "no file name given";
    return false;
  }
  if (!FollowLinks(f->target, f->reason)) return false;
  struct stat info;
  const bool exists = ::stat(f->target.c_str(), &info) == 0;
  if (exists && !MayReplace(f, info)) return false;
  if (!exists && errno != ENOENT) {
    f->reason = Because(f->target, errno);
    return false;
  }
  RemoveStaleTemporaries(f->target);
  return CreateTemporary(f, exists ? (info.st_mode & 07777) : 0, exists);
}

HostFileData* AllocService() { return NewHandleObject<HostFileData>(); }

void FreeService(HostFileData* f) {
  if (!f) return;
  Abandon(f);
  delete f;
}

int OpenService(HostFileData* f, const HostFilenameData* name, int mode, int, int, const char*,
                const char*) {
  if (!f || !name || f->fd >= 0 || mode != kHostFileWrite) return 0;
  return NoThrow([&] { return OpenTarget(f, FilenamePath(name)) ? 1 : 0; });
}

int WriteBytesService(HostFileData* f, const void* data, std::int64_t size) {
  if (!f || f->fd < 0 || f->failed) return 0;
  if (size < 0 || (size > 0 && !data)) {
    f->failed = true;
    return 0;
  }
  if (g_failNextWrite.exchange(false)) {
    f->failed = true;
    NoThrow([&] {
      f->reason = Because(f->temporary, ENOSPC);
      return 1;
    });
    return 0;
  }
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(f->fd, bytes, static_cast<std::size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      f->failed = true;
      NoThrow([&] {
        f->reason = Because(f->temporary, error);
        return 1;
      });
      return 0;
    }
    bytes += written;
    size -= written;
  }
  return 1;
}

int CloseService(HostFileData* f) {
  if (!f || f->fd < 0) return 0;
  const bool written = !f->failed;
  int error = 0;
  if (written && ::fsync(f->fd) != 0) error = errno;
  if (::close(f->fd) != 0 && error == 0) error = errno;
  f->fd = -1;
  f->failed = false;
  if (written && error == 0) {
    if (::rename(f->temporary.c_str(), f->target.c_str()) == 0) return 1;
    error = errno;
  }
  ::unlink(f->temporary.c_str());
  if (error != 0) {
    NoThrow([&] {
      f->reason = Because(f->target, error);
      return 1;
    });
  }
  return 0;
}

}  // namespace

const HostFileServices* FileFamily() {
  static const HostFileServices family = {
      AllocService, FreeService, OpenService, WriteBytesService, CloseService,
  };
  return &family;
}

std::string FileFailure(const HostFileData* file) { return file ? file->reason : std::string(); }

void ReplaceReadOnlyFiles(bool replace) { g_replaceReadOnly = replace; }

bool IsReadOnlyFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && IsReadOnly(path, info.st_mode);
}

bool KeepUnreplaced(const std::string& path, std::string& reason) {
  struct stat info {};
  const bool keep = !path.empty();
  if (keep && ::stat(path.c_str(), &info) != 0) {
    reason = Because(path, errno);
    return false;
  }
  std::lock_guard<std::mutex> lock(g_keptMutex);
  g_keeping = keep;
  g_keptDevice = info.st_dev;
  g_keptInode = info.st_ino;
  return true;
}

void FailNextFileWrite() { g_failNextWrite = true; }

void ResetFileFaults() {
  g_failNextWrite = false;
  g_replaceReadOnly = false;
  std::string none;
  KeepUnreplaced("", none);
}

}  // namespace hostapp
