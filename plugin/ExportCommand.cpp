#include "plugin/ExportCommand.h"

#include "host/HostBitmap.h"
#include "host/HostFilename.h"
#include "host/HostGeneral.h"
#include "host/HostResource.h"
#include "host/HostString.h"
#include "host/abi/CommandRecord.h"
#include "plugin/ExportSettings.h"
#include "plugin/PluginMain.h"
#include "plugin/RavelinDialog.h"

namespace {

constexpr std::int32_t kCommandNameString = 10166;
constexpr std::int32_t kHelpTextString = 10167;

HostString* g_helpText = nullptr;
RavelinDialog* g_dialog = nullptr;
HostBitmap* g_icon = nullptr;

HostFilename IconPath() {
  HostFilename path = HostPluginDirectory();
  if (!path.Concat("res") || !path.Concat("ravelin.tif")) return HostFilename();
  return path;
}

template <typename F>
void* Word(F function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

std::int32_t RegisterExportCommand() {
  HostCommandRecord record{};

  // Objects already made (by a restore before the start, or by an earlier start) are kept.
  if (!g_helpText) g_helpText = new HostString;
  if (!g_helpText) return 0;
  // A command whose help text could not be loaded still works; its help is empty.
  (void)HostResource::LoadString(kHelpTextString, *g_helpText);

  if (!g_dialog) g_dialog = new RavelinDialog;
  if (!g_dialog) return 0;

  if (!g_icon) g_icon = HostBitmap::Alloc();
  if (!g_icon) return 0;
  // A missing or unreadable icon file leaves the command with an empty icon.
  (void)g_icon->Load(IconPath(), -1, 0);

  record.helpText = g_helpText->Handle();
  record.icon = g_icon->Handle();
  record.invoke = Word(&ExportCommand::Invoke);
  record.queryState = Word(&ExportCommand::QueryState);
  record.restoreDialog = Word(&ExportCommand::RestoreDialog);

  const HostString name = HostResource::LoadString(kCommandNameString);
  return HostRegisterPlugin(kHostCommandPluginType, kRavelinPluginId, name.Handle(), &record,
                            kHostCommandRecordSize);
}

void ReleaseExportCommand() {
  if (g_icon) HostBitmap::Free(g_icon);
  g_icon = nullptr;
  delete g_helpText;
  g_helpText = nullptr;
  delete g_dialog;
  g_dialog = nullptr;
}

RavelinDialog* ExportDialog() { return g_dialog; }

std::int32_t ExportCommand::QueryState() { return kHostCommandEnabled; }

std::int32_t ExportCommand::Invoke() { return g_dialog ? g_dialog->Show() : 0; }

std::int32_t ExportCommand::RestoreDialog(void* layoutData) {
  if (!g_dialog) g_dialog = new RavelinDialog;
  if (!g_dialog) return 0;
  return g_dialog->RestoreForPlugin(kRavelinPluginId, layoutData) ? 1 : 0;
}
