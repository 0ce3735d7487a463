#pragma once
#include <cstdint>

class RavelinDialog;

// The export command: one menu command under the plug-in id, whose callbacks open the export
// dialog. Its help text, icon and dialog object live from registration to the plug-in's end.

// Makes the help text, the dialog and the icon and registers the command; the host's answer,
// or 0 when an allocation fails (what was made stays held until ReleaseExportCommand).
std::int32_t RegisterExportCommand();

// Frees the icon, the help text and the dialog; a second call does nothing.
void ReleaseExportCommand();

// The command's dialog object; null before registration or after the release.
RavelinDialog* ExportDialog();

struct ExportCommand {
  static std::int32_t QueryState();                   // always enabled
  static std::int32_t Invoke();                       // opens the dialog; 0 without one
  static std::int32_t RestoreDialog(void* layoutData);  // makes the dialog when needed
};
