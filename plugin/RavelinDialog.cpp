#include "plugin/RavelinDialog.h"

#include <cstdio>
#include <cstring>

#include "export/ConvThread.h"
#include "host/HostFile.h"
#include "host/HostContainer.h"
#include "host/HostDocument.h"
#include "host/HostGeneral.h"
#include "host/HostResource.h"
#include "host/HostString.h"
#include "host/HostTime.h"
#include "host/abi/DialogServices.h"
#include "host/abi/FilenameServices.h"
#include "host/abi/GeneralServices.h"
#include "plugin/ExportSettings.h"
#include "plugin/HtmlPage.h"
#include "plugin/OutputPath.h"
#include "plugin/SettingFields.h"

namespace {

constexpr std::int32_t kDialogLayout = 10001;

// Gadgets.
constexpr std::int32_t kOk = 1;
constexpr std::int32_t kCancel = 2;
constexpr std::int32_t kSettingsGroup = 10002;
constexpr std::int32_t kButtonGroup = 10003;
constexpr std::int32_t kPages = 10005;
constexpr std::int32_t kTakeRenderSettings = 10009;
constexpr std::int32_t kSizePreset = 10014;
// The gadgets that the buttons and presets fill; the table of settings names them too.
constexpr std::int32_t kFirstFrame = 10010;
constexpr std::int32_t kLastFrame = 10011;
constexpr std::int32_t kWidth = 10012;
constexpr std::int32_t kHeight = 10013;
constexpr std::int32_t kFrameRate = 10034;
constexpr std::int32_t kBrowse = 10050;
constexpr std::int32_t kOutputPath = 10051;

constexpr std::int32_t kOverwriteQuestion = 10172;
constexpr std::int32_t kEndEvent = kRavelinPluginId;
constexpr std::int32_t kIntMax = 2147483647;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kAngleLimit = 9.0e18 * kRadiansPerDegree;

struct SizePreset {
  std::int32_t value, width, height;
};
constexpr SizePreset kSizePresets[] = {
    {10015, 160, 120},   {10016, 320, 240},   {10017, 384, 288},   {10018, 480, 360},
    {10019, 640, 480},   {10020, 720, 486},   {10021, 756, 480},   {10022, 768, 576},
    {10023, 720, 576},   {10024, 800, 600},   {10025, 1024, 768},  {10026, 1280, 1024},
    {10027, 1280, 720},  {10028, 1920, 1080}, {10029, 2000, 1125}, {10030, 2048, 1366},
    {10031, 2048, 1536}, {10032, 1248, 384},  {10033, 2048, 768},
};

std::int32_t Flag(bool value) { return value ? 1 : 0; }

// The brightness of a colour gadget: the row after its colour row.
float* BrightnessOf(const SettingField& colour, ExportSettings& s) { return (&colour + 1)->realIn(s); }

}  // namespace

RavelinDialog::RavelinDialog() : settings_(new ExportSettings) {
  if (settings_) settings_->SetDefaults();
}

RavelinDialog::~RavelinDialog() {
  if (settings_) {
    // An export still running when the plug-in ends is asked to stop, so that its end comes
    // after the frame in hand; one whose end event never reached the window (it was closed
    // meanwhile) is finished here.
    if (settings_->worker) {
      settings_->worker->Stop();
      settings_->worker->Wait();
    }
    FinishExport();
    ReleasePrivateDocument();
  }
  delete settings_;
}

// Deletes the ended worker, writing the HTML page first when the worker put the movie in place.
void RavelinDialog::FinishExport() {
  ConvThread* worker = settings_->worker;
  if (!worker) return;
  if (worker->MovieWritten()) {
    // A page that is not written says why itself.
    HostFilename moviePath;
    if (!moviePath.SetText(worker->settings.outputPath)) {
      char text[1200];
      std::snprintf(text, sizeof text,
                    "Ravelin: the HTML page beside %s is not written: there was no memory to make it",
                    worker->settings.outputPath.CText());
      HostConsolePrint(text);
    } else {
      (void)::WriteHtmlPage(worker->settings, moviePath);
    }
  }
  delete worker;
  settings_->worker = nullptr;
}

std::int32_t RavelinDialog::Show() { return ShowWindow(kRavelinPluginId, -1, -1) ? 1 : 0; }

bool RavelinDialog::BuildLayout() {
  return GeDialog::BuildLayout() && LoadLayoutResource(kDialogLayout);
}

bool RavelinDialog::FillGadgets() {
  GeDialog::FillGadgets();
  if (!settings_) return true;
  storedSettingsUnread_ = !ExportSettings::LoadFromDocument(*settings_);
  FillFromSettings();
  return true;
}

// Every gadget named here is in the dialog's own layout; one the host cannot set (no memory)
// keeps what it showed, and OK reads back whatever the gadgets then show.
void RavelinDialog::FillFromSettings() {
  ExportSettings& s = *settings_;
  for (const SettingField& field : kSettingFields) {
    const std::int32_t g = field.gadget;
    switch (field.shown) {
      case SettingGadget::None:
      case SettingGadget::Brightness: break;  // no gadget, or shown with its colour
      case SettingGadget::Int:
        // Only a clamped setting's gadget has bounds; the others show whatever they hold, and
        // OK names what an export cannot take.
        if (field.bound == SettingBound::Clamped) (void)SetGadgetInt(g, *field.intIn(s), field.min, field.max, 1);
        else (void)SetGadgetInt(g, *field.intIn(s), -kIntMax, kIntMax, 1);
        break;
      case SettingGadget::Choice: (void)SetGadgetInt(g, *field.intIn(s), 0, 0, 0); break;
      case SettingGadget::Check: (void)SetGadgetBool(g, *field.intIn(s) != 0); break;
      case SettingGadget::Text: (void)SetGadgetText(g, *field.textIn(s)); break;
      case SettingGadget::Angle:
        (void)SetGadgetAngle(g, *field.realIn(s), -kAngleLimit, kAngleLimit, kRadiansPerDegree);
        break;
      case SettingGadget::Fraction: (void)SetGadgetFraction(g, *field.realIn(s), 0.0, 1.0, 0.01); break;
      case SettingGadget::Colour:
        (void)SetGadgetColour(g, *field.vectorIn(s), *BrightnessOf(field, s), 1.0f);
        break;
    }
    if (field.intIn && field.intIn(s) == &s.faceMode) (void)GadgetOp26(kPages);
  }
}

// A gadget that cannot be read leaves its setting as it was. The output path, the one text, is
// read again by OK, which refuses to export when that fails.
void RavelinDialog::ReadGadgets(bool first) {
  ExportSettings& s = *settings_;
  for (const SettingField& field : kSettingFields) {
    if (field.readFirst != first) continue;
    const std::int32_t g = field.gadget;
    bool flag = false;
    double real = 0.0;
    switch (field.shown) {
      case SettingGadget::None:
      case SettingGadget::Brightness: break;
      case SettingGadget::Int:
      case SettingGadget::Choice: {
        std::int32_t& value = *field.intIn(s);
        (void)GetGadgetInt(g, value);
        if (field.bound == SettingBound::Clamped) value = value < field.min ? field.min : value > field.max ? field.max : value;
        break;
      }
      case SettingGadget::Check:
        if (GetGadgetBool(g, flag)) *field.intIn(s) = Flag(flag);
        break;
      case SettingGadget::Text: (void)GetGadgetText(g, *field.textIn(s)); break;
      case SettingGadget::Angle:
        if (GetGadgetAngle(g, real)) *field.realIn(s) = static_cast<float>(real);
        break;
      case SettingGadget::Fraction:
        if (GetGadgetFraction(g, real)) *field.realIn(s) = static_cast<float>(real);
        break;
      case SettingGadget::Colour: (void)GetGadgetColour(g, *field.vectorIn(s), *BrightnessOf(field, s)); break;
    }
  }
  s.DeriveColours();
}

bool RavelinDialog::OnCommand(std::int32_t gadget) {
  switch (gadget) {
    case kOk: OnOk(); break;
    case kCancel: OnCancel(); break;
    case kTakeRenderSettings: TakeRenderSettings(); break;
    case kSizePreset: ApplySizePreset(); break;
    case kBrowse: Browse(); break;
    default: break;
  }
  return true;
}

bool RavelinDialog::OnHostEvent(std::int32_t id, std::intptr_t a, std::intptr_t b) {
  if (id == kEndEvent && settings_) {
    ShowButtons(kHostButtonsOkCancel);
    (void)EnableGadget(kSettingsGroup, true);  // a group of the dialog's own layout
    FinishExport();
  }
  return GeDialog::OnHostEvent(id, a, b);
}

bool RavelinDialog::RefusesClose() {
  return settings_ && settings_->worker && settings_->worker->IsRunning();
}

// The button group is part of the dialog's own layout, and the host says on its side what it
// cannot show.
void RavelinDialog::ShowButtons(std::int32_t buttons) {
  (void)ClearGroup(kButtonGroup);
  (void)AddButtonGroup(buttons);
  (void)LayoutChanged(kButtonGroup);
}

void RavelinDialog::ReleasePrivateDocument() {
  if (settings_ && settings_->document) {
    HostDocument::Free(settings_->document);
    settings_->document = nullptr;
  }
}

void RavelinDialog::OnOk() {
  if (!settings_) {
    HostConsolePrint("Ravelin: no memory for the export settings; nothing is exported");
    return;
  }
  ExportSettings& s = *settings_;
  if (s.worker) {
    if (s.worker->IsRunning()) return;  // an export is running: only Cancel applies
    // The last export ended while the window was closed, so its end event found no window;
    // without this the dialog could never export again.
    FinishExport();
  }
  HostDocumentData* active = HostDocument::Active();
  if (!active) {
    HostConsolePrint("Ravelin: there is no active document to export");
    return;
  }
  if (!MakePrivateDocument(active)) return;
  if (!ReadFirstSettings()) {
    ReleasePrivateDocument();
    return;
  }
  bool chosenHere = false;
  HostFilename offer;
  if (!ChooseOutputFile(active, offer, chosenHere)) {
    ReleasePrivateDocument();
    return;
  }
  HostFilename moviePath, moviePart;
  if (!CompleteMoviePath(moviePath, moviePart)) {
    ReleasePrivateDocument();
    return;
  }
  // The file-select dialog asked about the file it chose; when completing the path made another
  // of it (a suffix or the scene's directory added), that one was never asked about.
  const bool askedThere = chosenHere && std::strcmp(moviePath.CText(), offer.CText()) == 0;
  if (!askedThere && !MayReplace(moviePath)) {
    ReleasePrivateDocument();
    return;
  }

  ReadGadgets(false);
  if (!SettleOutputFiles(moviePath)) {
    ReleasePrivateDocument();
    return;
  }
  // The export does not need the stored copy: it goes on with what the dialog holds.
  if (!ExportSettings::SaveToDocument(s))
    HostConsolePrint("Ravelin: no memory to store the export settings in the scene; they are not stored");
  StartExport();
}

// Copies the active document into the settings' private document; false (said on the console)
// with no private document left.
bool RavelinDialog::MakePrivateDocument(HostDocumentData* active) {
  ExportSettings& s = *settings_;
  s.document = HostDocument::New();
  if (!s.document) {
    HostConsolePrint("Ravelin: no memory for a copy of the document; nothing is exported");
    return false;
  }
  if (!HostDocument::CopyTo(active, s.document, 1)) {
    HostConsolePrint("Ravelin: no memory for a copy of the document; nothing is exported");
    ReleasePrivateDocument();
    return false;
  }
  return true;
}

// Reads the gadgets OK takes before the output file and checks what an export needs of them;
// false (said on the console) when nothing may be exported.
bool RavelinDialog::ReadFirstSettings() {
  ExportSettings& s = *settings_;
  ReadGadgets(true);
  // A settings text without storage of its own takes nothing: the typed path would read as
  // empty and the file-select dialog would ask for a file although one was given.
  if (!GetGadgetText(kOutputPath, s.outputPath)) {
    HostConsolePrint("Ravelin: no memory to read the output path; nothing is exported");
    return false;
  }
  // The gadgets show the defaults, not what the scene stores: an export now would silently
  // be another one than the scene asks for.
  if (storedSettingsUnread_) {
    HostConsolePrint("Ravelin: no memory to read the export settings stored in the scene; nothing is exported");
    return false;
  }
  char why[200];
  if (!CheckExportSettings(s, why, sizeof why)) {
    char text[300];
    std::snprintf(text, sizeof text, "Ravelin: the setting %s; nothing is exported", why);
    HostConsolePrint(text);
    return false;
  }
  // The worker steps time by 1 / frame rate from the range's frames at the document's rate;
  // without a positive document rate there is no step and the export would never advance.
  if (HostDocument::Fps(s.document) < 1) {
    HostConsolePrint("Ravelin: the document's frame rate is 0, so its frames have no time");
    return false;
  }
  return true;
}

// Without a typed output path, the file-select dialog offers one and the output path becomes
// the chosen file, held in offer (chosenHere). False when nothing may be exported: the choice
// was cancelled, or memory was short (said on the console).
bool RavelinDialog::ChooseOutputFile(HostDocumentData* active, HostFilename& offer, bool& chosenHere) {
  ExportSettings& s = *settings_;
  if (!s.outputPath.IsEmpty()) return true;
  if (!OfferedOutputPath(active, offer)) {
    HostConsolePrint("Ravelin: no memory to offer an output file; nothing is exported");
    return false;
  }
  if (!offer.SelectFile(0, kHostSelectSave, nullptr)) return false;
  if (!offer.FileString(s.outputPath)) {
    HostConsolePrint("Ravelin: no memory for the chosen output file; nothing is exported");
    return false;
  }
  (void)SetGadgetText(kOutputPath, s.outputPath);  // only shows the choice; s holds it
  chosenHere = true;
  return true;
}

// The output path made whole (directory, file and suffix from the private document where they
// are missing) into moviePath, its file part into moviePart, and the output path set to it.
// False (said on the console) when it names no file or memory was short.
bool RavelinDialog::CompleteMoviePath(HostFilename& moviePath, HostFilename& moviePart) {
  ExportSettings& s = *settings_;
  // A part of the path lost for want of memory would send the movie somewhere else: such a
  // path is refused, never written to.
  if (!CompleteOutputPath(s.outputPath, s.document, moviePath) || !moviePath.FilePart(moviePart) ||
      (!moviePart.IsEmpty() && !moviePath.FileString(s.outputPath))) {
    char text[1200];
    std::snprintf(text, sizeof text,
                  "Ravelin: no memory to complete the output path %s; nothing is exported",
                  s.outputPath.CText());
    HostConsolePrint(text);
    return false;
  }
  if (moviePart.IsEmpty()) {
    HostConsolePrint("Ravelin: the output path names no file; nothing is exported");
    return false;
  }
  return true;
}

// True when no file is at path, or the user agreed to replace it. Only a plain yes replaces the
// file; a No, a box that could not be shown or a question that could not be made keeps it.
bool RavelinDialog::MayReplace(const HostFilename& path) {
  if (!HostFileExists(path.Handle())) return true;
  const HostString question = HostResource::LoadString(kOverwriteQuestion);
  HostString text, asked;
  if (question.IsEmpty() || !path.FileString(text) || !OverwriteQuestion(question, text, asked)) {
    char message[1200];
    std::snprintf(message, sizeof message,
                  "Ravelin: no memory to ask whether to replace %s; nothing is exported", path.CText());
    HostConsolePrint(message);
    return false;
  }
  return HostMessageBox(asked.CText(), kHostMessageYesNo) == kHostAnswerYes;
}

namespace {

// Opens the file for writing and abandons it at once, so that a folder that takes no file is
// found before the first frame rather than after the last. The host says why on its side; a
// host file that cannot be had at all is said here.
bool CanWrite(const HostFilename& path, const char* type, const char* creator, const char* what) {
  HostFile* file = HostFile::Alloc();
  const bool allocated = file != nullptr;
  const bool opened = allocated && file->Open(path, 2, 1, 1, type, creator);
  HostFile::Free(file);
  if (!opened) {
    char text[1200];
    std::snprintf(text, sizeof text, "Ravelin: the %s cannot be written to %s%s; nothing is exported",
                  what, path.CText(), allocated ? "" : " (no memory for a host file)");
    HostConsolePrint(text);
  }
  return opened;
}

}  // namespace

// The HTML page, when asked for, follows the movie's rule for an existing file (the file-select
// dialog chose only the movie, so the page is always asked about); then both files must be
// writable where they go.
bool RavelinDialog::SettleOutputFiles(const HostFilename& moviePath) {
  HostFilename pagePath;
  if (settings_->htmlPage) {
    if (!HtmlPagePath(moviePath, pagePath)) {
      HostConsolePrint("Ravelin: no memory for the HTML page's path; nothing is exported");
      return false;
    }
    if (!MayReplace(pagePath)) return false;
  }
  return CanWrite(moviePath, "SWFL", "SWF2", "movie") &&
         (!settings_->htmlPage || CanWrite(pagePath, "QZ7C", "QZ71", "HTML page"));
}

bool RavelinDialog::StartExport() {
  ExportSettings& s = *settings_;
  ConvThread* worker = new ConvThread;
  if (!worker) {
    HostConsolePrint("Ravelin: no memory for the export thread; nothing is exported");
    ReleasePrivateDocument();
    return false;
  }
  s.worker = worker;
  worker->CopySettings(s);
  // A copy that lost the output path for want of memory would write nowhere.
  if (!worker->settings.outputPath.Equals(s.outputPath)) {
    HostConsolePrint("Ravelin: no memory to copy the settings for the export thread; nothing is exported");
    delete worker;
    s.worker = nullptr;
    ReleasePrivateDocument();
    return false;
  }
  if (!worker->Start(1, 1)) {
    HostConsolePrint("Ravelin: the export thread cannot be started (no memory or no thread for it); nothing is exported");
    delete worker;
    s.worker = nullptr;
    ReleasePrivateDocument();
    return false;
  }
  // The worker releases the private document when it ends.
  s.document = nullptr;
  (void)EnableGadget(kSettingsGroup, false);  // a group of the dialog's own layout
  ShowButtons(kHostButtonsCancel);
  return true;
}

bool RavelinDialog::WriteHtmlPage(const HostFilename& moviePath) {
  return settings_ && ::WriteHtmlPage(*settings_, moviePath);
}

void RavelinDialog::OnCancel() {
  if (settings_ && settings_->worker && settings_->worker->IsRunning()) {
    settings_->worker->Stop();  // the window stays, with Cancel only, until the end event
    return;
  }
  (void)CloseWindow();  // false only without a host window
}

void RavelinDialog::TakeRenderSettings() {
  HostDocumentData* active = HostDocument::Active();
  const HostContainer render =
      HostDocument::RenderSettingsContainer(HostDocument::ActiveRenderSettings(active));
  const std::int32_t fps = render.ReadInt(kHostRenderFps, 0);
  auto frameOf = [&](std::int32_t key) {
    std::int64_t numerator = 0, denominator = 1;
    (void)render.ReadTime(key, numerator, denominator);  // a key without a time counts as 0
    return HostTime(numerator, denominator).FrameAt(fps);
  };
  // The gadgets of the dialog's own layout; one the host cannot set keeps what it showed, and
  // OK exports what the gadgets show.
  (void)SetGadgetInt(kFirstFrame, frameOf(kHostRenderFrom), -kIntMax, kIntMax, 1);
  (void)SetGadgetInt(kLastFrame, frameOf(kHostRenderTo), -kIntMax, kIntMax, 1);
  (void)SetGadgetInt(kFrameRate, fps, -kIntMax, kIntMax, 1);
  (void)SetGadgetInt(kWidth, render.ReadInt(kHostRenderWidth, 0), -kIntMax, kIntMax, 1);
  (void)SetGadgetInt(kHeight, render.ReadInt(kHostRenderHeight, 0), -kIntMax, kIntMax, 1);
  (void)SetGadgetText(kOutputPath, MovieNameFromRenderOutput(render.ReadText(kHostRenderOutput)).FileString());
}

void RavelinDialog::ApplySizePreset() {
  std::int32_t preset = 0;
  if (!GetGadgetInt(kSizePreset, preset)) return;
  for (const auto& p : kSizePresets) {
    if (p.value != preset) continue;
    (void)SetGadgetInt(kWidth, p.width, -kIntMax, kIntMax, 1);
    (void)SetGadgetInt(kHeight, p.height, -kIntMax, kIntMax, 1);
    return;
  }
}

void RavelinDialog::Browse() {
  if (!settings_) return;
  // The file-select dialog starts from the typed path; a path that cannot be read or copied (no
  // memory) starts it from nothing.
  (void)GetGadgetText(kOutputPath, settings_->outputPath);
  HostFilename offer;
  if (!offer.IsAllocated()) {
    HostConsolePrint("Ravelin: no memory to open the file-select dialog");
    return;
  }
  (void)offer.SetText(settings_->outputPath);
  if (!offer.SelectFile(0, kHostSelectSave, nullptr)) return;
  // OK exports to the path the gadget shows: a choice that does not reach it would be lost.
  if (!offer.FileString(settings_->outputPath) || !SetGadgetText(kOutputPath, settings_->outputPath))
    HostConsolePrint("Ravelin: no memory to take the chosen output file; the output path is as it was");
}
