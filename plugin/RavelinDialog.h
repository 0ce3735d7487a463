#pragma once
#include <cstdint>

#include "host/GeDialog.h"
#include "host/HostFilename.h"

struct ExportSettings;

// The export dialog: a non-modal window that shows every export setting, fills some of them
// from the scene's render settings or a size preset, lets the user pick the output file, and on
// OK starts the export on a worker thread. While the export runs it offers only Cancel, which
// asks the worker to stop; the worker's end event brings OK back.
class RavelinDialog : public GeDialog {
 public:
  RavelinDialog();
  ~RavelinDialog() override;

  bool BuildLayout() override;
  bool FillGadgets() override;
  bool OnHostEvent(std::int32_t id, std::intptr_t a, std::intptr_t b) override;
  bool OnCommand(std::int32_t gadget) override;
  bool RefusesClose() override;

  // Opens the window for the plug-in; the host's answer.
  std::int32_t Show();

  // Starts the worker over the settings (OK's last step before the HTML page); false when it
  // could not be made or started.
  bool StartExport();

  // The HTML page beside the movie, when the settings ask for one. The dialog writes it once
  // the worker has put the movie in place, so a page never points at a movie that is not there.
  // False when a page was asked for and is not in place (the console says why).
  bool WriteHtmlPage(const HostFilename& moviePath);

  // The dialog's settings record; null when it could not be allocated.
  ExportSettings* Settings() const { return settings_; }

 private:
  void FillFromSettings();
  // Reads the gadgets of the settings into the record: those OK reads before the output file
  // is settled (first), or the rest; then derives the colours.
  void ReadGadgets(bool first);
  void OnOk();
  // The steps of OK before the export starts, in order; each false when nothing may be exported.
  bool MakePrivateDocument(HostDocumentData* active);
  bool ReadFirstSettings();
  bool ChooseOutputFile(HostDocumentData* active, HostFilename& offer, bool& chosenHere);
  bool CompleteMoviePath(HostFilename& moviePath, HostFilename& moviePart);
  void OnCancel();
  void TakeRenderSettings();
  void ApplySizePreset();
  void Browse();
  void ReleasePrivateDocument();
  void ShowButtons(std::int32_t buttons);
  bool MayReplace(const HostFilename& path);
  bool SettleOutputFiles(const HostFilename& moviePath);
  void FinishExport();

  ExportSettings* settings_;
  // The last fill could not read the record the scene may store (no memory): OK refuses.
  bool storedSettingsUnread_ = false;
};
