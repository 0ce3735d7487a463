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
  if (opened) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_open[file] = WrittenFile{FilenamePath(name), type ? type : ""};
  }
  return opened;
}

int WriteBytesService(HostFileData* file, const void* data, std::int64_t size) {
  return FileFamily()->WriteBytes(file, data, size);
}

int CloseService(HostFileData* file) {
  const int closed = FileFamily()->Close(file);
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_open.find(file);
  if (found != g_open.end()) {
    if (closed) g_written.push_back(found->second);
    g_open.erase(found);
  }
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

void ForgetWrittenFiles() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_written.clear();
}

}  // namespace hostapp
