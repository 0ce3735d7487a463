#include "platform/hostapp/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/hostapp/FilenameParts.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/HandleAllocation.h"

// An open file writes into a temporary file beside its target; Close renames it over the target.
struct HostFileData {
  int fd = -1;
  bool failed = false;   // a write went wrong: Close publishes nothing
  std::string target;
  std::string temporary;
};

namespace hostapp {
namespace {

std::atomic<bool> g_failNextWrite{false};
std::atomic<std::uint64_t> g_temporaryCounter{0};

void Abandon(HostFileData* f) {
  if (f->fd < 0) return;
  ::close(f->fd);
  ::unlink(f->temporary.c_str());
  f->fd = -1;
  f->failed = false;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates a new temporary file in the target's directory, never opening an existing one. Its
// name starts with at most 100 characters of the target's, so a long target name still leaves
// room for the temporary's.
bool CreateTemporary(HostFileData* f) {
  const std::string directory = DirectoryOf(f->target);
  const std::string prefix = JoinPath(directory, "." + FileOf(f->target).substr(0, 100) + ".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + std::to_string(::getpid()) + "-" +
                                  std::to_string(g_temporaryCounter.fetch_add(1)) + ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      f->fd = fd;
      f->temporary = candidate;
      f->failed = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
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
  return NoThrow([&] {
    f->target = FilenamePath(name);
    if (f->target.empty() || FileOf(f->target).empty() || IsDirectory(f->target)) return 0;
    return CreateTemporary(f) ? 1 : 0;
  });
}

int WriteBytesService(HostFileData* f, const void* data, std::int64_t size) {
  if (!f || f->fd < 0 || f->failed) return 0;
  if (size < 0 || (size > 0 && !data) || g_failNextWrite.exchange(false)) {
    f->failed = true;
    return 0;
  }
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(f->fd, bytes, static_cast<std::size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      f->failed = true;
      return 0;
    }
    bytes += written;
    size -= written;
  }
  return 1;
}

int CloseService(HostFileData* f) {
  if (!f || f->fd < 0) return 0;
  const bool good = !f->failed && ::fsync(f->fd) == 0;
  const bool closed = ::close(f->fd) == 0;
  f->fd = -1;
  f->failed = false;
  if (good && closed && ::rename(f->temporary.c_str(), f->target.c_str()) == 0) return 1;
  ::unlink(f->temporary.c_str());
  return 0;
}

}  // namespace

const HostFileServices* FileFamily() {
  static const HostFileServices family = {
      AllocService, FreeService, OpenService, WriteBytesService, CloseService,
  };
  return &family;
}

void FailNextFileWrite() { g_failNextWrite = true; }

void ResetFileFaults() { g_failNextWrite = false; }

}  // namespace hostapp
