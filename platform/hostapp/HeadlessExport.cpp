#include "platform/hostapp/HeadlessExport.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/abi/CommandRecord.h"
#include "host/abi/DialogServices.h"
#include "host/abi/SceneNumbers.h"
#include "platform/hostapp/Dialogs.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/ExportProgress.h"
#include "platform/hostapp/ExportWatch.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/FilenameParts.h"
#include "platform/hostapp/Files.h"
#include "platform/hostapp/General.h"
#include "platform/hostapp/MainLoop.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/PluginLoader.h"
#include "platform/hostapp/SceneFile.h"
#include "platform/hostapp/ServiceTable.h"
#include "platform/hostapp/StatusBar.h"
#include "platform/hostapp/StoredSettingPlaces.h"
#include "platform/hostapp/WrittenFiles.h"

namespace hostapp {
namespace {

constexpr std::int32_t kExportPluginId = kHostExporterPluginId;
constexpr int kStatusWritten = 0;
constexpr int kStatusNotWritten = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusLoad = 3;
// As a shell reports a program ended by Ctrl-C, so that a script can tell the movie holds only
// the frames made before the cancel.
constexpr int kStatusCancelled = 130;
constexpr std::int32_t kHtmlPageGadget = 10052;
constexpr std::int32_t kFirstFrameGadget = 10010;
constexpr std::int32_t kLastFrameGadget = 10011;
constexpr std::int32_t kMovieFpsGadget = 10034;
constexpr double kPi = 3.14159265358979323846;

void Say(const std::string& text) {
  StatusBarLineBreak();
  std::fprintf(stderr, "ravelin: %s\n", text.c_str());
  std::fflush(stderr);
}

bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

// Set when Ctrl-C came while a question waited for its answer: the export is cancelled then,
// and no question after it is asked.
bool g_cancelledAtQuestion = false;

// Waits until the terminal has a line to read; false when Ctrl-C came first. The wait is a poll
// that looks at the interrupt between rounds, so a Ctrl-C just before it is not lost.
bool WaitForAnswer() {
  for (;;) {
    if (TakeInterrupt()) return false;
    if (std::cin.rdbuf()->in_avail() > 0) return true;
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 100) > 0) return true;
  }
}

// Reads one answer line from the terminal; false at the end of input or on Ctrl-C.
bool AskTerminal(const std::string& prompt, std::string& answer) {
  if (g_cancelledAtQuestion) return false;
  StatusBarLineBreak();
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  const bool ready = WaitForAnswer();
  const bool read = ready && std::getline(std::cin, answer);
  if (!ready || (!read && TakeInterrupt())) {
    g_cancelledAtQuestion = true;
    std::fputc('\n', stderr);
  }
  return read;
}

// Asks a yes-or-no question on the terminal: only an answer starting with y is a yes.
bool AskYes(const std::string& question) {
  std::string answer;
  return AskTerminal(question + " [y/N] ", answer) && !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// A file-select answer that names a folder ("." or "sub/") means the offered file in that folder,
// as a file dialog keeps the name when it moves to another folder.
std::string NamedInFolder(const std::string& answer, const std::string& offered) {
  struct stat info;
  const bool folder = answer.back() == '/' || (::stat(answer.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
  return folder ? JoinPath(answer, FileOf(offered)) : answer;
}

void AnswerQuestions(const CommandLine& options) {
  const bool terminal = OnTerminal();
  SetMessageBoxHandler([terminal, &options](const std::string& text, int kind) -> int {
    if (kind != kHostMessageYesNo) {
      Say(text);
      return 0;
    }
    if (options.overwrite) {
      Say(text + " Yes (--overwrite).");
      return kHostAnswerYes;
    }
    if (terminal) return AskYes(text) ? kHostAnswerYes : kHostAnswerNo;
    Say(text + " No: the file is kept (give --overwrite to replace it).");
    return kHostAnswerNo;
  });
  // As a save dialog does, the choice of an existing file is confirmed before it is taken: the
  // export does not ask again about a file chosen here.
  SetFileSelectHandler([terminal, &options](std::string& path, int, int, const std::string&) {
    if (options.saveAsOffered) {
      if (!options.overwrite && Exists(path)) {
        Say("the offered " + path + " exists already: the file is kept (give --overwrite to replace it)");
        return false;
      }
      Say("saving the movie as the offered " + path);
      return true;
    }
    if (terminal) {
      for (;;) {
        std::string answer;
        if (!AskTerminal("Save the movie as [" + path + "]: ", answer)) return false;
        const std::string chosen = answer.empty() ? path : NamedInFolder(answer, path);
        if (options.overwrite || !Exists(chosen) || AskYes("The file " + chosen + " exists already. Overwrite it?")) {
          path = chosen;
          return true;
        }
      }
    }
    Say("no output file given: use --output PATH, or --save-as-offered to save as " + path);
    return false;
  });
}

void StopAnswering() {
  SetMessageBoxHandler(nullptr);
  SetFileSelectHandler(nullptr);
}

// Makes one option's change in the dialog; false with `why` when the dialog refuses it.
bool Apply(HostDialogData* dialog, const GadgetChange& change, std::string& why) {
  using Kind = GadgetChange::Kind;
  switch (change.kind) {
    case Kind::Int: return UserSetInt(dialog, change.gadget, change.intValue, &why);
    case Kind::Choice: return UserChoose(dialog, change.gadget, change.intValue, &why);
    case Kind::Check: return UserSetCheck(dialog, change.gadget, change.flag, &why);
    case Kind::Text: return UserSetText(dialog, change.gadget, change.text, &why);
    case Kind::Angle: return UserSetReal(dialog, change.gadget, change.real * kPi / 180.0, &why);
    case Kind::Percent: return UserSetReal(dialog, change.gadget, change.real / 100.0, &why);
    case Kind::Press: return UserPress(dialog, change.gadget, &why);
    case Kind::Colour:
    case Kind::Brightness: {
      const Gadget* gadget = FindGadget(dialog, change.gadget);
      if (!gadget) {
        why = "the dialog has no gadget " + std::to_string(change.gadget);
        return false;
      }
      const bool colour = change.kind == Kind::Colour;
      const float* rgb = colour ? change.rgb : gadget->rgb;
      const float brightness = colour ? gadget->brightness : static_cast<float>(change.real);
      return UserSetColour(dialog, change.gadget, rgb[0], rgb[1], rgb[2], brightness, &why);
    }
  }
  return false;
}

// The dialog's frame range, wherever its ends came from (the scene's stored settings, its render
// settings or the options), when it ends before it starts; empty otherwise. The export would make
// a movie of no frames in place of the old one.
std::string EmptyFrameRange(const HostDialogData* dialog) {
  const Gadget* first = FindGadget(dialog, kFirstFrameGadget);
  const Gadget* last = FindGadget(dialog, kLastFrameGadget);
  if (!first || !last || last->intValue >= first->intValue) return {};
  return "the frame range from frame " + std::to_string(first->intValue) + " to frame " +
         std::to_string(last->intValue) +
         " has no frames: the last frame comes before the first (see --first-frame and --last-frame); "
         "nothing is exported";
}

bool HasOkButton(const HostDialogData* dialog) {
  for (std::int32_t id : DialogButtons(dialog)) {
    if (id == kOkButton) return true;
  }
  return false;
}

HostCommandInvoke ExportCommandOf(std::string& why) {
  for (const auto& r : Registrations()) {
    if (r.id != kExportPluginId || r.type != kHostCommandPluginType) continue;
    if (r.record.size() < 3 || !r.record[2]) break;
    return reinterpret_cast<HostCommandInvoke>(r.record[2]);
  }
  why = "the plug-in registered no export command";
  return nullptr;
}

// The plug-in, loaded and started for the length of one export.
class StartedPlugin {
 public:
  bool Start(const std::string& path, std::string& why) {
    ClearRegistrations();
    table_ = ServiceTable();
    table_.general = WatchedGeneralFamily();
    table_.files = WatchedFileFamily();
    if (!loader_.Open(path)) {
      why = "cannot load the plug-in " + path + ": " + loader_.Error();
      return false;
    }
    const std::int32_t loaded = loader_.Load(table_);
    if (loaded != 1) {
      why = "the plug-in " + loader_.Path() + " refused to load (answer " + std::to_string(loaded) + ")";
      return false;
    }
    loaded_ = true;
    if (loader_.Start() != 1) {
      why = "the plug-in " + loader_.Path() + " could not start (the lines above say why)";
      return false;
    }
    return true;
  }
  ~StartedPlugin() {
    if (loaded_) loader_.End();
    ClearRegistrations();
  }

 private:
  HostServiceTable table_{};
  PluginLoader loader_;
  bool loaded_ = false;
};

// The scene, loaded as the active document for the length of one export. No file the export
// writes may replace the scene file, whatever path leads to it.
class ActiveScene {
 public:
  bool Load(const std::string& path, std::string& why) {
    document_ = LoadSceneFile(path, why);
    if (!document_ || !KeepUnreplaced(path, why)) return false;
    SetActiveDocument(document_);
    return true;
  }
  HostDocumentData* Document() const { return document_; }
  ~ActiveScene() {
    std::string none;
    KeepUnreplaced("", none);
    SetActiveDocument(nullptr);
    if (document_) FreeDocument(document_);
  }

 private:
  HostDocumentData* document_ = nullptr;
};

// A path as the command line shows it: from the root, whichever way it was given.
std::string ShownPath(const std::string& path) {
  const std::string absolute = FromCurrentDirectory(path);
  return absolute.empty() ? path : absolute;
}

// What the system said of each file that could not be written: "cannot write PATH (REASON)".
std::string FailureReasons() {
  std::string reasons;
  for (const auto& file : FailedFiles()) {
    reasons += (reasons.empty() ? "" : "; ") + std::string("cannot write ") + ShownPath(file.path) + " (" +
               file.reason + ")";
  }
  return reasons;
}

// The exit status of an export, from what the plug-in did: the movie (and the page it was asked
// for) put in place whole, or not, and whether it said that memory ran out while the frames were
// made or that the movie was full, either of which leaves a movie of fewer frames than asked for.
int ReportWritten(bool exportStarted, bool pageAsked) {
  bool movie = false, page = false;
  for (const auto& file : WrittenFiles()) {
    Say("wrote " + ShownPath(file.path));
    movie = movie || file.type == "SWFL";
    page = page || file.type == "QZ7C";
  }
  // The plug-in names the file it could not write; the system's reason is the host's to give,
  // once, in the line that closes the export.
  const std::string reason = FailureReasons();
  for (const auto& file : FailedFiles()) {
    if (file.reason.find("read-only") != std::string::npos) {
      Say("give --overwrite to replace the read-only file " + ShownPath(file.path));
      break;
    }
  }
  if (!movie) {
    // A cancel before the first frame was whole fails nothing; the line that closes the export
    // says so.
    if (CancelledBeforeAnyFrame()) return kStatusNotWritten;
    const std::string why = reason.empty() ? " (the lines above say why)" : ": " + reason;
    Say(exportStarted ? "no movie was written" + why : "no movie was written: the export did not start" + why);
    return kStatusNotWritten;
  }
  int status = kStatusWritten;
  if (MemoryRanOutBeforeMovie()) {
    Say("the movie was cut short: memory ran out, and it holds only the frames made until then");
    status = kStatusNotWritten;
  }
  if (MovieWasFull()) {
    Say("the movie was cut short: it reached a limit of the format, and it holds only the frames "
        "before the one named above");
    status = kStatusNotWritten;
  }
  if (pageAsked && !page) {
    Say("the HTML page was not written" + (reason.empty() ? std::string(" (the lines above say why)") : ": " + reason));
    status = kStatusNotWritten;
  }
  return status;
}

// A whole number from the environment; false when the variable is unset or not a number.
bool EnvironmentNumber(const char* name, std::uint64_t& value, std::string& why) {
  const char* text = std::getenv(name);
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  if (*end || errno || text[0] == '-') {
    why = std::string(name) + " takes a whole number, not \"" + text + "\"";
    return false;
  }
  value = parsed;
  return true;
}

// Testing hook: RAVELIN_FAIL_ALLOCATION=N refuses the N-th allocation from the start of the
// export command, RAVELIN_ALLOCATION_BUDGET=BYTES every one that takes the plug-in more than
// BYTES above what it holds then. False with `why` when a variable is malformed.
bool ArmAllocationFaults(bool& armed, std::string& why) {
  std::uint64_t n = 0, budget = 0;
  if (EnvironmentNumber("RAVELIN_FAIL_ALLOCATION", n, why) && n > 0) {
    FailAllocationNumber(static_cast<std::int64_t>(n));
    armed = true;
  }
  if (EnvironmentNumber("RAVELIN_ALLOCATION_BUDGET", budget, why)) {
    const std::size_t live = LiveAllocatedBytes();
    FailAboveBudget(budget > SIZE_MAX - live ? SIZE_MAX : live + static_cast<std::size_t>(budget));
    armed = true;
  }
  return why.empty();
}

// Testing hooks: RAVELIN_INTERRUPT_AT_FRAME=N delivers Ctrl-C, RAVELIN_KILL_AT_FRAME=N kills the
// process, when the export reaches movie frame N; RAVELIN_KILL_AT_BYTE=B kills it once B bytes
// of the export's files are written. False with `why` when a variable is malformed.
bool ArmTestingHooks(std::string& why) {
  ExportHooks hooks;
  std::uint64_t value = 0;
  if (EnvironmentNumber("RAVELIN_INTERRUPT_AT_FRAME", value, why)) hooks.interruptAtFrame = static_cast<std::int64_t>(value);
  if (EnvironmentNumber("RAVELIN_KILL_AT_FRAME", value, why)) hooks.killAtFrame = static_cast<std::int64_t>(value);
  if (EnvironmentNumber("RAVELIN_KILL_AT_BYTE", value, why)) hooks.killAtByte = static_cast<std::int64_t>(value);
  if (!why.empty()) return false;
  ArmExportHooks(hooks);
  return true;
}

int RunExport(const CommandLine& options, bool& faultsArmed);

}  // namespace

int RunHeadlessExport(const CommandLine& options) {
  // Under the testing hook the plug-in must give back every block it took once it is unloaded.
  const std::int64_t liveBefore = LiveAllocations();
  bool faultsArmed = false;
  int status = RunExport(options, faultsArmed);
  if (faultsArmed) {
    // Only the faults the hook armed end here: a caller's own stay for the caller to read.
    const std::int64_t refused = FailedAllocations();
    ResetAllocationFaults();
    // What the status follows is the plug-in's own account above; this line tells a test
    // whether the fault it asked for was reached at all.
    Say("the host refused " + std::to_string(refused) + " allocation" + (refused == 1 ? "" : "s") +
        " to the plug-in");
    const std::int64_t kept = LiveAllocations() - liveBefore;
    if (kept != 0) {
      Say("the plug-in kept " + std::to_string(kept) + " allocation" + (kept == 1 ? "" : "s") +
          " after it was unloaded");
      if (status == kStatusWritten) status = kStatusNotWritten;
    }
  }
  return status;
}

namespace {

// What came of pressing OK.
struct OkOutcome {
  bool exportStarted = false;
  bool cancelled = false;              // Ctrl-C pressed the dialog's Cancel
  std::uint64_t storesBefore = 0;      // the scene's count of stored settings before OK
};

// Runs the export command, which opens the dialog, with the testing hooks armed before it; null
// (said) with the status to end with when there is no dialog.
HostDialogData* OpenExportDialog(bool& faultsArmed, std::string& why, int& status) {
  const HostCommandInvoke invoke = ExportCommandOf(why);
  if (!ArmTestingHooks(why) || !ArmAllocationFaults(faultsArmed, why)) {
    Say(why);
    status = kStatusUsage;
    return nullptr;
  }
  if (!invoke || !invoke() || !OpenDialogOf(kExportPluginId)) {
    Say(why.empty() ? "the export command opened no dialog" : why);
    status = kStatusLoad;
    return nullptr;
  }
  return OpenDialogOf(kExportPluginId);
}

// The command line's changes into the dialog's gadgets; false (said) with the status to end
// with when one does not apply or the frame range is empty.
bool ChangeGadgets(HostDialogData* dialog, const CommandLine& options, std::string& why, int& status) {
  for (const auto& change : options.changes) {
    if (!Apply(dialog, change, why)) {
      Say(change.option + ": " + why);
      status = kStatusUsage;
      return false;
    }
  }
  const std::string empty = EmptyFrameRange(dialog);
  if (!empty.empty()) {
    Say(empty);
    status = kStatusNotWritten;
    return false;
  }
  return true;
}

// Tells the status bar how many movie frames the range the dialog shows makes, as OK will read it,
// so that it can show the export's progress as a whole.
void ExpectFrames(const HostDialogData* dialog, const HostDocumentData& document) {
  const Gadget* first = FindGadget(dialog, kFirstFrameGadget);
  const Gadget* last = FindGadget(dialog, kLastFrameGadget);
  const Gadget* fps = FindGadget(dialog, kMovieFpsGadget);
  StatusBarExpectFrames(first && last && fps
                            ? MovieFramesOfRange(first->intValue, last->intValue, document.fps, fps->intValue)
                            : 0);
}

// Presses OK with the plug-in's questions answered as the options say, and runs the main loop
// until the export ends.
OkOutcome PressOk(HostDialogData* dialog, const CommandLine& options, const ActiveScene& scene) {
  OkOutcome ok;
  AnswerQuestions(options);
  ForgetWrittenFiles();
  ReplaceReadOnlyFiles(options.overwrite);
  // From OK on, Ctrl-C is the dialog's Cancel: the worker may be at its first frame before
  // UserPress returns.
  CatchInterrupts();
  // The plug-in stores its settings in the scene at OK; when it could not, it says so.
  ok.storesBefore = scene.Document()->dataStores;
  ExpectFrames(dialog, *scene.Document());
  UserPress(dialog, kOkButton);
  ok.exportStarted = !HasOkButton(dialog);
  if (ok.exportStarted) {
    RunMainLoop([dialog] { return HasOkButton(dialog); },
                [dialog, &ok] {
                  Say("cancelling: the movie of the frames made whole so far is written");
                  ok.cancelled = true;
                  UserPress(dialog, kCancelButton);
                });
  }
  StopAnswering();
  ReplaceReadOnlyFiles(false);
  StatusBarExpectFrames(0);
  return ok;
}

// The status of the ended export, from what it wrote.
int ExportStatus(const HostDialogData* dialog, const OkOutcome& ok) {
  if (g_cancelledAtQuestion && !ok.exportStarted) {
    Say("the export was cancelled with Ctrl-C before it started: nothing was written");
    return kStatusCancelled;
  }
  const Gadget* pageGadget = FindGadget(dialog, kHtmlPageGadget);
  int status = ReportWritten(ok.exportStarted, pageGadget && pageGadget->boolValue);
  if (ok.cancelled && status == kStatusWritten) {
    Say("the export was cancelled: the movie holds only the frames made until then");
    status = kStatusCancelled;
  } else if (ok.cancelled && CancelledBeforeAnyFrame()) {
    // Nothing failed: the cancel came before there was a frame to keep.
    Say("the export was cancelled before its first frame was made: there was no movie to write");
    status = kStatusCancelled;
  }
  return status;
}

// --save-settings: saves the scene with the settings the plug-in stored at OK. False when the
// export is to end as not written; the dialog is then closed only when the plug-in could not
// store them.
bool SaveSettings(HostDialogData* dialog, const CommandLine& options, const ActiveScene& scene,
                  const OkOutcome& ok, std::string& why) {
  if (!ok.exportStarted) {
    Say("the settings were not stored: the export did not start");
  } else if (scene.Document()->dataStores == ok.storesBefore) {
    // Saving the scene now would store the settings it was loaded with, not these.
    Say("the settings were not stored in " + options.scene +
        ": the plug-in could not store them (the lines above say why)");
    UserClose(dialog);
    return false;
  } else if (SaveSceneFile(*scene.Document(), options.scene, why)) {
    Say("stored the export settings in " + options.scene);
  } else {
    Say(why);
    return false;
  }
  return true;
}

int RunExport(const CommandLine& options, bool& faultsArmed) {
  StartWatching();
  std::string why;
  // The plug-in is loaded first, so that a wrong library is reported even without a scene.
  StartedPlugin plugin;
  if (!plugin.Start(options.plugin.empty() ? DefaultPluginPath() : options.plugin, why)) {
    Say(why);
    return kStatusLoad;
  }
  if (options.scene.empty()) {
    Say("no scene file given (usage: ravelin SCENE [options]; see ravelin --help)");
    return kStatusUsage;
  }
  ActiveScene scene;
  if (!scene.Load(options.scene, why)) {
    Say(why);
    return kStatusLoad;
  }
  // A write-protected scene is replaced only when the user said so, as a movie is; this is known
  // before anything is exported.
  if (options.saveSettings && !options.overwrite && IsReadOnlyFile(options.scene)) {
    Say("the scene file " + options.scene +
        " is read-only, so --save-settings cannot store the settings in it (give --overwrite to replace it); "
        "nothing is exported");
    return kStatusNotWritten;
  }

  int status = kStatusWritten;
  HostDialogData* dialog = OpenExportDialog(faultsArmed, why, status);
  if (!dialog || !ChangeGadgets(dialog, options, why, status)) return status;
  // The plug-in would refuse such a setting too, but it cannot say where in the scene it is. The
  // render settings, when taken, come first of the changes.
  const bool renderSettingsTaken = !options.changes.empty() && options.changes[0].kind == GadgetChange::Kind::Press;
  const std::string refused = RefusedStoredSetting(*scene.Document(), dialog, options.scene, renderSettingsTaken);
  if (!refused.empty()) {
    Say(refused);
    return kStatusNotWritten;
  }
  const OkOutcome ok = PressOk(dialog, options, scene);
  status = ExportStatus(dialog, ok);
  if (options.saveSettings && !SaveSettings(dialog, options, scene, ok, why)) return kStatusNotWritten;
  UserClose(dialog);
  return status;
}

}  // namespace

}  // namespace hostapp
