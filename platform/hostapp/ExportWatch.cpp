/*
 * Wraps the host's general and file service tables so that each console line, status text, byte
 * write and close passes through checks here before the host's own function runs. Console lines
 * set three atomic flags by their leading text. Status texts that name a frame, together with the
 * running byte count, fire the armed hooks. StartWatching clears the flags, the hooks and the
 * count, while ArmExportHooks sets the hooks and restarts the count. Each table is built once, on
 * its first request, from a copy of GeneralFamily or RecordingFileFamily.
 */
#include "platform/hostapp/ExportWatch.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "export/CancelMessages.h"
#include "export/MovieFullMessages.h"
#include "export/OutOfMemoryMessages.h"
#include "platform/hostapp/ExportProgress.h"
#include "platform/hostapp/General.h"
#include "platform/hostapp/MainLoop.h"
#include "platform/hostapp/WrittenFiles.h"

namespace hostapp {
namespace {

// Bounds how long a worker waits for the main loop to take an interrupt; after that it carries on.
constexpr auto kInterruptWait = std::chrono::seconds(30);

std::atomic<bool> g_memoryRanOut{false};
std::atomic<bool> g_movieFull{false};
std::atomic<bool> g_cancelledBeforeAnyFrame{false};
std::mutex g_hookMutex;  // guards the hooks and the byte count
ExportHooks g_hooks;
std::int64_t g_bytesWritten = 0;

template <std::size_t N>
bool StartsWith(const char* text, const char (&lead)[N]) {
  // N - 1 leaves out the literal's terminating null, so only the lead's characters are compared,
  // as a prefix.
  return std::strncmp(text, lead, N - 1) == 0;
}

// A line of the plug-in's own that says memory ran out while the frames were made.
bool SaysMemoryRanOut(const char* text) {
  return StartsWith(text, kNoMemoryReport) || StartsWith(text, kOutOfMemoryInFrame);
}

bool MovieInPlace() {
  for (const auto& file : WrittenFiles()) {
    // Once a file of type "SWFL" is recorded, the movie counts as in place, and memory lines stop
    // setting the flag.
    if (file.type == "SWFL") return true;
  }
  return false;
}

void Kill() {
  ::kill(::getpid(), SIGKILL);
  for (;;) ::pause();
}

void WatchedConsolePrint(const char* text) {
  GeneralFamily()->ConsolePrint(text);
  // Every line reaches the host console first; a null text is only forwarded.
  if (text && SaysMemoryRanOut(text) && !MovieInPlace()) g_memoryRanOut = true;
  if (text && StartsWith(text, kMovieFullInFrame)) g_movieFull = true;
  if (text && StartsWith(text, kCancelledBeforeAnyFrame)) g_cancelledBeforeAnyFrame = true;
}

void HandInterrupt() {
  const unsigned long handled = InterruptsHandled();
  ::raise(SIGINT);
  const auto until = std::chrono::steady_clock::now() + kInterruptWait;
  // Polls every millisecond until the handled-interrupt count moves past the value read before
  // raising, or until kInterruptWait runs out.
  while (InterruptsHandled() == handled && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WatchedStatusText(const char* text) {
  GeneralFamily()->StatusText(text);
  const std::int64_t frame = text ? FrameOfStatusText(text) : -1;
  if (frame < 0) return;
  bool interrupt = false;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    if (frame == g_hooks.killAtFrame) Kill();
    interrupt = frame == g_hooks.interruptAtFrame;
    // The frame hook is cleared so that it fires only once. The wait runs after the lock is
    // released, so other watched calls are not held up for as long as 30 seconds.
    if (interrupt) g_hooks.interruptAtFrame = -1;
  }
  if (interrupt) HandInterrupt();
}

int WatchedWriteBytes(HostFileData* file, const void* data, std::int64_t size) {
  std::int64_t part = size;
  bool kill = false;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // With killAtByte 100, 80 already written and size 50, part becomes 20: those 20 bytes are
    // written, the count reaches 100, and the process is killed.
    if (g_hooks.killAtByte >= 0 && size > 0 && g_bytesWritten + size > g_hooks.killAtByte) {
      part = g_hooks.killAtByte - g_bytesWritten;
      kill = true;
    }
    if (size > 0) g_bytesWritten += part;
  }
  // A kill with nothing left to write skips the write altogether.
  const int written = part > 0 || !kill ? RecordingFileFamily()->WriteBytes(file, data, part) : 1;
  if (kill) Kill();
  return written;
}

int WatchedClose(HostFileData* file) {
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // A limit that writes reached exactly is acted on here, before the close is passed on.
    if (g_hooks.killAtByte >= 0 && g_bytesWritten == g_hooks.killAtByte) Kill();
  }
  return RecordingFileFamily()->Close(file);
}

HostGeneralServices MakeGeneralFamily() {
  // The host's table is copied, so every entry not replaced stays the host's own.
  HostGeneralServices family = *GeneralFamily();
  family.ConsolePrint = WatchedConsolePrint;
  family.StatusText = WatchedStatusText;
  return family;
}

HostFileServices MakeFileFamily() {
  HostFileServices family = *RecordingFileFamily();
  family.WriteBytes = WatchedWriteBytes;
  family.Close = WatchedClose;
  return family;
}

}  // namespace

const HostGeneralServices* WatchedGeneralFamily() {
  // Function-local static: built once, with thread-safe initialisation.
  static const HostGeneralServices family = MakeGeneralFamily();
  return &family;
}

const HostFileServices* WatchedFileFamily() {
  static const HostFileServices family = MakeFileFamily();
  return &family;
}

void StartWatching() {
  g_memoryRanOut = false;
  g_movieFull = false;
  g_cancelledBeforeAnyFrame = false;
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hooks = ExportHooks();
  g_bytesWritten = 0;
}

bool MemoryRanOutBeforeMovie() { return g_memoryRanOut; }

bool MovieWasFull() { return g_movieFull; }

bool CancelledBeforeAnyFrame() { return g_cancelledBeforeAnyFrame; }

void ArmExportHooks(const ExportHooks& hooks) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hooks = hooks;
  g_bytesWritten = 0;
}

}  // namespace hostapp
