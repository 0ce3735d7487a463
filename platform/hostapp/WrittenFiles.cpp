/*
 * Wraps the host's file services to record what each file came to. OpenService enters an opened
 * file in g_open with its path and type; a successful CloseService moves it to g_written. A failed
 * open, write or close adds a FailedFile with FileFailure's reason. All state is guarded by
 * g_mutex, while the calls into FileFamily are made outside it; a file freed without a close
 * leaves g_open and is recorded nowhere.
 */
#include "platform/hostapp/WrittenFiles.h"

#include <map>
#include <mutex>

#include "platform/hostapp/Files.h"
#include "platform/hostapp/Filenames.h"

namespace hostapp {
namespace {

std::mutex g_mutex;
std::map<const HostFileData*, WrittenFile> g_open;  // files opened and not yet closed
std::vector<WrittenFile> g_written;
std::vector<FailedFile> g_failed;

void NoteFailure(const std::string& path, const HostFileData* file) {
  // The reason is taken before the lock, so FileFailure runs without g_mutex held.
  FailedFile failed{path, FileFailure(file)};
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failed.push_back(std::move(failed));
}

void Forget(const HostFileData* file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_open.erase(file);
}

HostFileData* AllocService() { return FileFamily()->Alloc(); }

void FreeService(HostFileData* file) {
  Forget(file);
  FileFamily()->Free(file);
}

int OpenService(HostFileData* file, const HostFilenameData* name, int mode, int option,
                int byteOrder, const char* type, const char* creator) {
  const int opened = FileFamily()->Open(file, name, mode, option, byteOrder, type, creator);
  if (!opened) {
    // With no name there is no path, so the failure is not noted.
    if (file && name) NoteFailure(FilenamePath(name), file);
    return opened;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // Opening the same handle again replaces its entry.
  g_open[file] = WrittenFile{FilenamePath(name), type ? type : ""};
  return opened;
}

// A write that fails (a full disk) is noted at once with the system's reason: the file is then
// abandoned, never closed, so nothing later would say why it is not there.
int WriteBytesService(HostFileData* file, const void* data, std::int64_t size) {
  const int written = FileFamily()->WriteBytes(file, data, size);
  if (written) return written;
  std::string failedPath;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_open.find(file);
    // A file not in g_open, such as one whose earlier write already failed, is not noted again, so
    // each file has at most one failure.
    if (found == g_open.end()) return written;
    failedPath = found->second.path;
    g_open.erase(found);
  }
  // NoteFailure takes g_mutex itself, so the path is copied out and the lock released first;
  // std::mutex cannot be taken twice by one thread.
  NoteFailure(failedPath, file);
  return written;
}

int CloseService(HostFileData* file) {
  const int closed = FileFamily()->Close(file);
  std::string failedPath;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_open.find(file);
    // A file whose open or an earlier write failed is not in g_open and is neither written nor
    // failed again here.
    if (found == g_open.end()) return closed;
    if (closed) g_written.push_back(found->second);
    else failedPath = found->second.path;
    g_open.erase(found);
  }
  if (!closed) NoteFailure(failedPath, file);
  return closed;
}

}  // namespace

const HostFileServices* RecordingFileFamily() {
  static const HostFileServices family = {AllocService, FreeService, OpenService,
                                          WriteBytesService, CloseService};
  return &family;
}

std::vector<WrittenFile> WrittenFiles() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_written;
}

std::vector<FailedFile> FailedFiles() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_failed;
}

void ForgetWrittenFiles() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_written.clear();
  g_failed.clear();
}

}  // namespace hostapp
