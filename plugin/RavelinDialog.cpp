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

namespace {

constexpr std::int32_t kDialogLayout = 10001;

// Gadgets.
constexpr std::int32_t kOk = 1;
constexpr std::int32_t kCancel = 2;
constexpr std::int32_t kSettingsGroup = 10002;
constexpr std::int32_t kButtonGroup = 10003;
constexpr std::int32_t kPages = 10005;
constexpr std::int32_t kTakeRenderSettings = 10009;
constexpr std::int32_t kFirstFrame = 10010;
constexpr std::int32_t kLastFrame = 10011;
constexpr std::int32_t kWidth = 10012;
constexpr std::int32_t kHeight = 10013;
constexpr std::int32_t kSizePreset = 10014;
constexpr std::int32_t kFrameRate = 10034;
constexpr std::int32_t kRenderStyle = 10035;
constexpr std::int32_t kFaceMode = 10047;
constexpr std::int32_t kBrowse = 10050;
constexpr std::int32_t kOutputPath = 10051;
constexpr std::int32_t kHtmlPage = 10052;
constexpr std::int32_t kBackground = 10054;
constexpr std::int32_t kOutlines = 10055;
constexpr std::int32_t kCreases = 10056;
constexpr std::int32_t kCreaseAngle = 10057;
constexpr std::int32_t kLineWidth = 10058;
constexpr std::int32_t kLineColour = 10059;
constexpr std::int32_t kTransparency = 10060;
constexpr std::int32_t kPlayerMenu = 10061;
constexpr std::int32_t kPlayerLoop = 10062;
constexpr std::int32_t kPlayerPlay = 10063;
constexpr std::int32_t kPlayerQuality = 10064;
constexpr std::int32_t kWindowMode = 10070;
constexpr std::int32_t kAlignH = 10074;
constexpr std::int32_t kAlignV = 10078;

constexpr std::int32_t kOverwriteQuestion = 10172;
constexpr std::int32_t kEndEvent = kRavelinPluginId;
constexpr std::int32_t kIntMax = 2147483647;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kAngleLimit = 9.0e18 * kRadiansPerDegree;
constexpr std::int32_t kMaxLineWidth = 20;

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
    HostFilename moviePath;
    if (!moviePath.SetText(worker->settings.outputPath) ||
        !::WriteHtmlPage(worker->settings, moviePath)) {
      char text[1200];
      std::snprintf(text, sizeof text, "Ravelin: the HTML page beside %s could not be written",
                    worker->settings.outputPath.CText());
      HostConsolePrint(text);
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
  ExportSettings::LoadFromDocument(*settings_);
  FillFromSettings();
  return true;
}

void RavelinDialog::FillFromSettings() {
  const ExportSettings& s = *settings_;
  const LineStyle& line = s.lineStyle;
  SetGadgetInt(kFirstFrame, s.firstFrame, -kIntMax, kIntMax, 1);
  SetGadgetInt(kLastFrame, s.lastFrame, -kIntMax, kIntMax, 1);
  SetGadgetInt(kFrameRate, s.frameRate, -kIntMax, kIntMax, 1);
  SetGadgetInt(kWidth, s.width, -kIntMax, kIntMax, 1);
  SetGadgetInt(kHeight, s.height, -kIntMax, kIntMax, 1);
  SetGadgetText(kOutputPath, s.outputPath);
  SetGadgetInt(kRenderStyle, s.renderStyle, 0, 0, 0);
  SetGadgetInt(kFaceMode, s.faceMode, 0, 0, 0);
  GadgetOp26(kPages);
  SetGadgetColour(kBackground, s.backgroundColour, s.backgroundBrightness, 1.0f);
  SetGadgetBool(kOutlines, line.outlines != 0);
  SetGadgetBool(kCreases, line.creases != 0);
  SetGadgetAngle(kCreaseAngle, line.creaseAngle, -kAngleLimit, kAngleLimit, kRadiansPerDegree);
  SetGadgetInt(kLineWidth, line.lineWidth, 0, kMaxLineWidth, 1);
  SetGadgetColour(kLineColour, line.lineColour, line.lineBrightness, 1.0f);
  SetGadgetFraction(kTransparency, line.transparency, 0.0, 1.0, 0.01);
  SetGadgetBool(kHtmlPage, s.htmlPage != 0);
  SetGadgetBool(kPlayerMenu, s.playerMenu != 0);
  SetGadgetBool(kPlayerLoop, s.playerLoop != 0);
  SetGadgetBool(kPlayerPlay, s.playerPlay != 0);
  SetGadgetInt(kPlayerQuality, s.playerQuality, 0, 0, 0);
  SetGadgetInt(kWindowMode, s.windowMode, 0, 0, 0);
  SetGadgetInt(kAlignH, s.alignH, 0, 0, 0);
  SetGadgetInt(kAlignV, s.alignV, 0, 0, 0);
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
    EnableGadget(kSettingsGroup, true);
    FinishExport();
  }
  return GeDialog::OnHostEvent(id, a, b);
}

bool RavelinDialog::RefusesClose() {
  return settings_ && settings_->worker && settings_->worker->IsRunning();
}

void RavelinDialog::ShowButtons(std::int32_t buttons) {
  ClearGroup(kButtonGroup);
  AddButtonGroup(buttons);
  LayoutChanged(kButtonGroup);
}

void RavelinDialog::ReadFrameAndFileGadgets() {
  ExportSettings& s = *settings_;
  GetGadgetInt(kFirstFrame, s.firstFrame);
  GetGadgetInt(kLastFrame, s.lastFrame);
  GetGadgetInt(kFrameRate, s.frameRate);
  GetGadgetInt(kWidth, s.width);
  GetGadgetInt(kHeight, s.height);
  GetGadgetInt(kRenderStyle, s.renderStyle);
  GetGadgetInt(kFaceMode, s.faceMode);
  GetGadgetText(kOutputPath, s.outputPath);
}

void RavelinDialog::ReadStyleGadgets() {
  ExportSettings& s = *settings_;
  LineStyle& line = s.lineStyle;
  GetGadgetColour(kBackground, s.backgroundColour, s.backgroundBrightness);
  s.DeriveBackgroundColour();

  bool flag = false;
  if (GetGadgetBool(kOutlines, flag)) line.outlines = Flag(flag);
  if (GetGadgetBool(kCreases, flag)) line.creases = Flag(flag);
  double angle = 0.0;
  if (GetGadgetAngle(kCreaseAngle, angle)) line.creaseAngle = static_cast<float>(angle);
  GetGadgetInt(kLineWidth, line.lineWidth);
  if (line.lineWidth < 0) line.lineWidth = 0;
  if (line.lineWidth > kMaxLineWidth) line.lineWidth = kMaxLineWidth;
  GetGadgetColour(kLineColour, line.lineColour, line.lineBrightness);
  double transparency = 0.0;
  if (GetGadgetFraction(kTransparency, transparency)) {
    line.transparency = static_cast<float>(transparency);
  }
  line.DeriveColour();

  if (GetGadgetBool(kHtmlPage, flag)) s.htmlPage = Flag(flag);
  if (GetGadgetBool(kPlayerMenu, flag)) s.playerMenu = Flag(flag);
  if (GetGadgetBool(kPlayerLoop, flag)) s.playerLoop = Flag(flag);
  if (GetGadgetBool(kPlayerPlay, flag)) s.playerPlay = Flag(flag);
  GetGadgetInt(kPlayerQuality, s.playerQuality);
  GetGadgetInt(kWindowMode, s.windowMode);
  GetGadgetInt(kAlignH, s.alignH);
  GetGadgetInt(kAlignV, s.alignV);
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
  s.document = HostDocument::New();
  if (!s.document) {
    HostConsolePrint("Ravelin: no memory for a copy of the document; nothing is exported");
    return;
  }
  if (!HostDocument::CopyTo(active, s.document, 1)) {
    HostConsolePrint("Ravelin: no memory for a copy of the document; nothing is exported");
    ReleasePrivateDocument();
    return;
  }

  ReadFrameAndFileGadgets();
  // A settings text without storage of its own takes nothing: the typed path would read as
  // empty and the file-select dialog would ask for a file although one was given.
  if (!GetGadgetText(kOutputPath, s.outputPath)) {
    HostConsolePrint("Ravelin: no memory to read the output path; nothing is exported");
    ReleasePrivateDocument();
    return;
  }
  // The worker steps time by 1 / frame rate from the range's frames at the document's rate;
  // without a positive rate on both sides there is no step and the export would never advance.
  if (s.frameRate < 1) {
    HostConsolePrint("Ravelin: the movie's frame rate must be at least 1 frame per second");
    ReleasePrivateDocument();
    return;
  }
  if (HostDocument::Fps(s.document) < 1) {
    HostConsolePrint("Ravelin: the document's frame rate is 0, so its frames have no time");
    ReleasePrivateDocument();
    return;
  }

  bool chosenHere = false;
  if (s.outputPath.IsEmpty()) {
    HostFilename offer;
    if (!OfferedOutputPath(active, offer)) {
      HostConsolePrint("Ravelin: no memory to offer an output file; nothing is exported");
      ReleasePrivateDocument();
      return;
    }
    if (!offer.SelectFile(0, kHostSelectSave, nullptr)) {
      ReleasePrivateDocument();
      return;
    }
    if (!offer.FileString(s.outputPath)) {
      HostConsolePrint("Ravelin: no memory for the chosen output file; nothing is exported");
      ReleasePrivateDocument();
      return;
    }
    SetGadgetText(kOutputPath, s.outputPath);
    chosenHere = true;
  }

  // A part of the path lost for want of memory would send the movie somewhere else: such a
  // path is refused, never written to.
  HostFilename moviePath, moviePart;
  if (!CompleteOutputPath(s.outputPath, s.document, moviePath) || !moviePath.FilePart(moviePart) ||
      (!moviePart.IsEmpty() && !moviePath.FileString(s.outputPath))) {
    char text[1200];
    std::snprintf(text, sizeof text,
                  "Ravelin: no memory to complete the output path %s; nothing is exported",
                  s.outputPath.CText());
    HostConsolePrint(text);
    ReleasePrivateDocument();
    return;
  }
  if (moviePart.IsEmpty()) {
    HostConsolePrint("Ravelin: the output path names no file; nothing is exported");
    ReleasePrivateDocument();
    return;
  }

  if (!chosenHere && !MayReplace(moviePath)) {
    ReleasePrivateDocument();
    return;
  }

  ReadStyleGadgets();
  if (!SettleOutputFiles(moviePath)) {
    ReleasePrivateDocument();
    return;
  }
  ExportSettings::SaveToDocument(s);
  StartExport();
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
// found before the first frame rather than after the last. The host says why on its side.
bool CanWrite(const HostFilename& path, const char* type, const char* creator) {
  HostFile* file = HostFile::Alloc();
  if (!file) return false;
  const bool opened = file->Open(path, 2, 1, 1, type, creator);
  HostFile::Free(file);
  return opened;
}

void SayCannotWrite(const char* what, const HostFilename& path) {
  char text[1200];
  std::snprintf(text, sizeof text, "Ravelin: the %s cannot be written to %s; nothing is exported",
                what, path.CText());
  HostConsolePrint(text);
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
  if (!CanWrite(moviePath, "SWFL", "SWF2")) {
    SayCannotWrite("movie", moviePath);
    return false;
  }
  if (settings_->htmlPage && !CanWrite(pagePath, "QZ7C", "QZ71")) {
    SayCannotWrite("HTML page", pagePath);
    return false;
  }
  return true;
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
    HostConsolePrint("Ravelin: the export thread cannot be started; nothing is exported");
    delete worker;
    s.worker = nullptr;
    ReleasePrivateDocument();
    return false;
  }
  // The worker releases the private document when it ends.
  s.document = nullptr;
  EnableGadget(kSettingsGroup, false);
  ShowButtons(kHostButtonsCancel);
  return true;
}

void RavelinDialog::WriteHtmlPage(const HostFilename& moviePath) {
  if (settings_) ::WriteHtmlPage(*settings_, moviePath);
}

void RavelinDialog::OnCancel() {
  if (settings_ && settings_->worker && settings_->worker->IsRunning()) {
    settings_->worker->Stop();  // the window stays, with Cancel only, until the end event
    return;
  }
  CloseWindow();
}

void RavelinDialog::TakeRenderSettings() {
  HostDocumentData* active = HostDocument::Active();
  const HostContainer render =
      HostDocument::RenderSettingsContainer(HostDocument::ActiveRenderSettings(active));
  const std::int32_t fps = render.ReadInt(kHostRenderFps, 0);
  auto frameOf = [&](std::int32_t key) {
    std::int64_t numerator = 0, denominator = 1;
    render.ReadTime(key, numerator, denominator);
    return HostTime(numerator, denominator).FrameAt(fps);
  };
  SetGadgetInt(kFirstFrame, frameOf(kHostRenderFrom), -kIntMax, kIntMax, 1);
  SetGadgetInt(kLastFrame, frameOf(kHostRenderTo), -kIntMax, kIntMax, 1);
  SetGadgetInt(kFrameRate, fps, -kIntMax, kIntMax, 1);
  SetGadgetInt(kWidth, render.ReadInt(kHostRenderWidth, 0), -kIntMax, kIntMax, 1);
  SetGadgetInt(kHeight, render.ReadInt(kHostRenderHeight, 0), -kIntMax, kIntMax, 1);
  SetGadgetText(kOutputPath, MovieNameFromRenderOutput(render.ReadText(kHostRenderOutput)).FileString());
}

void RavelinDialog::ApplySizePreset() {
  std::int32_t preset = 0;
  if (!GetGadgetInt(kSizePreset, preset)) return;
  for (const auto& p : kSizePresets) {
    if (p.value != preset) continue;
    SetGadgetInt(kWidth, p.width, -kIntMax, kIntMax, 1);
    SetGadgetInt(kHeight, p.height, -kIntMax, kIntMax, 1);
    return;
  }
}

void RavelinDialog::Browse() {
  if (!settings_) return;
  GetGadgetText(kOutputPath, settings_->outputPath);
  HostFilename offer;
  offer.SetText(settings_->outputPath);
  if (!offer.SelectFile(0, kHostSelectSave, nullptr)) return;
  settings_->outputPath.Assign(offer.FileString());
  SetGadgetText(kOutputPath, settings_->outputPath);
}
