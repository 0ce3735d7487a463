/*
 * Builds the host's general service table, mostly from functions of other host modules, adding the
 * services that need host-set handlers or state kept here. The handlers, the active-document
 * source and the registration list sit under g_mutex. Each service copies its handler out under
 * the lock and calls it after releasing it, so a handler may take its time or set handlers again
 * without deadlock. Registrations accumulate until ClearRegistrations.
 */
#include "platform/hostapp/General.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <filesystem>

#include "platform/hostapp/Clock.h"
#include "platform/hostapp/Console.h"
#include "platform/hostapp/Events.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/StatusBar.h"
#include "platform/hostapp/Strings.h"

namespace hostapp {
namespace {

std::mutex g_mutex;
MessageBoxHandler g_messageBox;
std::vector<Registration> g_registrations;
ActiveDocumentSource g_activeDocument;
ModellingHandler g_modelling;
std::atomic<std::int32_t> g_nextId{1};

int MessageBoxService(const char* text, int kind) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_messageBox;
  }
  const std::string message = text ? text : "";
  // Without a handler the text goes to the console, and 0 is answered.
  if (handler) return handler(message, kind);
  ConsolePrint(message.c_str());
  return 0;
}

int RegisterPluginService(int type, int id, const HostStringData* name, const void* record,
                          int recordSize) {
  Registration r;
  r.type = type;
  r.id = id;
  // The name and record are copied before the lock is taken, which is held only for the push.
  r.name = StringText(name);
  if (record && recordSize > 0) {
    // The record is a sequence of pointer-sized words.
    const auto* words = static_cast<void* const*>(record);
    const int count = recordSize / 4;  // sizes are given as on the 32-bit host: 4 bytes a word
    r.record.assign(words, words + count);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_registrations.push_back(std::move(r));
  return 1;
}

int FileExistsService(const HostFilenameData* name) {
  const std::string path = FilenamePath(name);
  if (path.empty()) return 0;
  std::error_code error;
  // The error_code overload makes a failed check count as absent instead of throwing.
  return std::filesystem::exists(path, error) ? 1 : 0;
}

void NewIdPairService(std::int32_t* lo, std::int32_t* hi) {
  // Fresh identities never collide with the scene's own, which have a zero high word.
  if (lo) *lo = g_nextId.fetch_add(1);
  if (hi) *hi = 0x52564c4e;
}

int ModellingCommandService(int command, HostDocumentData* document, HostNodeData* object) {
  ModellingHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    handler = g_modelling;
  }
  // Without a handler every modelling command answers 0.
  return handler ? handler(command, document, object) : 0;
}

HostDocumentData* ActiveDocumentService() {
  ActiveDocumentSource source;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    source = g_activeDocument;
  }
  // Without a source there is no active document, and null is answered.
  return source ? source() : nullptr;
}

}  // namespace

const HostGeneralServices* GeneralFamily() {
  // Positional initialisation: the order must match HostGeneralServices. ExportWatch copies this
  // table and replaces ConsolePrint and StatusText.
  static const HostGeneralServices family = {
      Allocate,
      Release,
      ConsolePrint,
      FileExistsService,
      SetBusy,
      MillisecondsNow,
      MessageBoxService,
      RegisterPluginService,
      NewIdPairService,
      StatusClear,
      StatusPercent,
      StatusText,
      StatusActivity,
      PostEvent,
      ModellingCommandService,
      ActiveDocumentService,
  };
  return &family;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_messageBox = std::move(handler);
}

const std::vector<Registration>& Registrations() { return g_registrations; }

void ClearRegistrations() {
  // Only clearing is locked; Registrations hands out the list itself.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_registrations.clear();
}

void SetActiveDocumentSource(ActiveDocumentSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_activeDocument = std::move(source);
}

void SetModellingHandler(ModellingHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_modelling = std::move(handler);
}

}  // namespace hostapp
