#include "plugin/RavelinDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/ConvThread.h"
#include "host/HostFilename.h"
#include "host/HostResource.h"
#include "plugin/ExportSettings.h"
#include "plugin/OutputPath.h"
#include "platform/hostapp/Dialogs.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/Events.h"
#include "platform/hostapp/Files.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/General.h"
#include "platform/hostapp/MainLoop.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/StatusBar.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/DistinctSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"
#include "tests/support/TestScene.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kOk = 1, kCancel = 2;

// A document "scene" in its own directory, at 25 frames per second, with render settings of
// 640 x 480 from 2 s to 4 s.
const char* kScene = R"({"ravelinScene": 1,
  "document": {"fps": 25, "start": 0, "end": 100, "time": 0},
  "render": {"width": 640, "height": 480, "fps": 25, "from": 50, "to": 100, "output": ""},
  "view": {"editor": {"position": [0, 0, -10]}},
  "objects": [{"type": "cube", "name": "Box"}]})";

class RavelinDialogTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(HostResource::Init(HostFilename(RAVELIN_SOURCE_DIR)));
    dir = FreshTestDirectory("ravelin-dialog");
    scene = std::make_unique<TestScene>(kScene);
    ASSERT_NE(scene->document(), nullptr);
    scene->document()->directory = dir.string();
    scene->document()->fileName = "scene.json";
    scene->MakeActive();
    hostapp::SetFileSelectHandler([this](std::string& path, int, int, const std::string&) {
      offered.push_back(path);
      if (choice.empty()) return false;
      path = choice;
      return true;
    });
    hostapp::SetMessageBoxHandler([this](const std::string& text, int kind) {
      questions.push_back(text);
      kinds.push_back(kind);
      return answer;
    });
    dialog = new RavelinDialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Show(), 1);
    window = dialog->Handle();
  }

  void TearDown() override {
    delete dialog;
    hostapp::SetFileSelectHandler(nullptr);
    hostapp::SetMessageBoxHandler(nullptr);
    scene.reset();
    HostResource::Free();
    fs::remove_all(dir);
    HostFixture::TearDown();
  }

  // Waits for the worker's end event and hands it to the dialog, as the main loop does.
  void WaitForTheEnd() {
    for (int i = 0; i < 600 && hostapp::DeliverPendingEvents() == 0; ++i) {
      hostapp::WaitForEvent(100);
    }
  }

  void Set(std::int32_t id, std::int32_t value) {
    std::string why;
    ASSERT_TRUE(hostapp::UserSetInt(window, id, value, &why)) << why;
  }
  void SetText(std::int32_t id, const std::string& text) {
    std::string why;
    ASSERT_TRUE(hostapp::UserSetText(window, id, text, &why)) << why;
  }
  std::int32_t Int(std::int32_t id) { return hostapp::FindGadget(window, id)->intValue; }
  std::string Text(std::int32_t id) { return hostapp::FindGadget(window, id)->text; }
  ExportSettings& Settings() { return *dialog->Settings(); }
  std::string Path(const char* name) { return (dir / name).string(); }
  void Touch(const char* name) { std::ofstream(dir / name) << "old"; }
  std::string ReadFile(const char* name) {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::int32_t> Buttons() { return hostapp::DialogButtons(window); }

  // OK on far more frames than a test will wait for (about as many as a movie holds): the worker
  // is still busy afterwards.
  void StartLongExport() {
    Set(10010, 0);
    Set(10011, 6000);
    Set(10034, 255);
    SetText(10051, "long");
    ASSERT_TRUE(hostapp::UserPress(window, kOk));
    ASSERT_NE(Settings().worker, nullptr);
  }

  // Waits until the worker has begun frame 1: frame 0 is then whole, and a stopped export keeps
  // it.
  static void WaitPastFirstFrame() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto past = [] {
      const std::string text = hostapp::StatusShownText();
      return text.rfind("Ravelin: frame ", 0) == 0 && text != "Ravelin: frame 0";
    };
    while (!past() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // OK, then the end of the export it started.
  void ExportNow() {
    ASSERT_TRUE(hostapp::UserPress(window, kOk));
    ASSERT_EQ(Buttons(), std::vector<std::int32_t>{kCancel}) << "the export did not start";
    WaitForTheEnd();
  }

  fs::path dir;
  std::unique_ptr<TestScene> scene;
  RavelinDialog* dialog = nullptr;
  HostDialogData* window = nullptr;
  std::vector<std::string> offered, questions;
  std::vector<int> kinds;
  std::string choice;
  int answer = 0;
};

TEST_F(RavelinDialogTest, FillsTheGadgetsWithTheDefaults) {
  EXPECT_EQ(Int(10034), 12);
  EXPECT_EQ(Int(10012), 320);
  EXPECT_EQ(Int(10013), 240);
  EXPECT_EQ(Int(10035), 10037);
  EXPECT_EQ(Int(10064), 10067);
  EXPECT_EQ(Text(10051), "");
  EXPECT_TRUE(hostapp::FindGadget(window, 10062)->boolValue);
  EXPECT_EQ(hostapp::FindGadget(window, 10058)->intMax, 20);
  const auto log = hostapp::DialogLog(window);
  EXPECT_NE(std::find(log.begin(), log.end(), "operation 10005 26"), log.end());
}

TEST_F(RavelinDialogTest, AnEmptyPathOffersTheDocumentsNameAndAChosenFileIsNotQuestioned) {
  Touch("scene.swf");
  choice = Path("scene.swf");
  ExportNow();
  EXPECT_EQ(offered, std::vector<std::string>{Path("scene.swf")});
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Text(10051), Path("scene.swf"));
  EXPECT_STREQ(Settings().outputPath.CText(), Path("scene.swf").c_str());
  EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
}

TEST_F(RavelinDialogTest, TheRenderOutputNameIsOfferedFirst) {
  hostapp::PutValue(&scene->document()->renderSettings.data, 5041,
                    hostapp::ContainerValue::Text(Path("render.mov")));
  ASSERT_TRUE(hostapp::UserPress(window, kOk));  // cancelled: no choice
  EXPECT_EQ(offered, std::vector<std::string>{Path("render.swf")});
}

TEST_F(RavelinDialogTest, TypedPathsAreCompletedFromTheDocument) {
  struct Case {
    std::string typed, movie;
  };
  const Case cases[] = {
      {"movie", Path("movie.swf")},
      {Path("clip.mov"), Path("clip.swf")},
      {dir.string() + "/", Path("scene.swf")},
  };
  for (const auto& c : cases) {
    SetText(10051, c.typed);
    ExportNow();
    EXPECT_STREQ(Settings().outputPath.CText(), c.movie.c_str()) << c.typed;
    EXPECT_TRUE(fs::exists(c.movie)) << c.typed;
  }
  EXPECT_TRUE(offered.empty());
}

TEST_F(RavelinDialogTest, AnExistingTypedFileAsksWithThePathInTheQuestion) {
  Touch("movie.swf");
  SetText(10051, Path("movie.swf"));
  answer = kHostAnswerYes;
  ExportNow();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The file " + Path("movie.swf") + " exists already. Overwrite it?");
  EXPECT_EQ(kinds, std::vector<int>{36});  // a yes/no question, answered 6 for yes
  EXPECT_NE(ReadFile("movie.swf"), "old");
}

// The page beside the movie follows the movie's rule: an existing file is only replaced on a
// yes, and a No keeps both files as they were and exports nothing.
TEST_F(RavelinDialogTest, AnExistingHtmlPageIsAskedAboutLikeTheMovie) {
  std::string why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10052, true, &why)) << why;
  SetText(10051, "movie");
  Touch("movie.html");
  answer = kHostAnswerNo;
  ASSERT_TRUE(hostapp::UserPress(window, kOk));
  EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The file " + Path("movie.html") + " exists already. Overwrite it?");
  EXPECT_EQ(ReadFile("movie.html"), "old");
  EXPECT_FALSE(fs::exists(Path("movie.swf")));

  // A movie chosen in the file-select dialog is not asked about again; its page still is.
  SetText(10051, "");
  choice = Path("movie.swf");
  answer = kHostAnswerYes;
  ExportNow();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_NE(ReadFile("movie.html"), "old");
  EXPECT_TRUE(fs::exists(Path("movie.swf")));
}

// The page is written once the movie is in place: none while the export runs, and none at all
// when the movie could not be written.
TEST_F(RavelinDialogTest, TheHtmlPageFollowsTheWrittenMovie) {
  std::string why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10052, true, &why)) << why;
  SetText(10051, "movie");
  ASSERT_TRUE(hostapp::UserPress(window, kOk));
  ASSERT_EQ(Buttons(), std::vector<std::int32_t>{kCancel});
  EXPECT_FALSE(fs::exists(Path("movie.html")));  // the end event has not been handled yet
  WaitForTheEnd();
  EXPECT_TRUE(fs::exists(Path("movie.swf")));
  EXPECT_TRUE(fs::exists(Path("movie.html")));

  fs::remove(Path("movie.swf"));
  fs::remove(Path("movie.html"));
  hostapp::FailNextFileWrite();  // the movie's write fails, as on a full disk
  ExportNow();
  hostapp::ResetFileFaults();
  EXPECT_FALSE(fs::exists(Path("movie.swf")));
  EXPECT_FALSE(fs::exists(Path("movie.html")));
  ASSERT_FALSE(Console().empty());
  EXPECT_EQ(Console().back(), "Ravelin: the movie " + Path("movie.swf") + " was not written");
}

// A place that takes no file is found at OK, before a single frame is made.
TEST_F(RavelinDialogTest, AnOutputPlaceThatTakesNoFileIsRefusedBeforeTheFirstFrame) {
  struct Case {
    std::string typed, refused, what;
  };
  fs::create_directories(dir / "taken.html");
  const Case cases[] = {
      {Path("missing/movie"), Path("missing/movie.swf"), "movie"},
      {Path("taken"), Path("taken.html"), "HTML page"},
  };
  std::string why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10052, true, &why)) << why;
  answer = kHostAnswerYes;
  for (const Case& c : cases) {
    SetText(10051, c.typed);
    ASSERT_TRUE(hostapp::UserPress(window, kOk));
    EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel})) << c.typed;
    EXPECT_EQ(Settings().worker, nullptr);
    EXPECT_EQ(Settings().document, nullptr);
    ASSERT_FALSE(Console().empty());
    EXPECT_EQ(Console().back(),
              "Ravelin: the " + c.what + " cannot be written to " + c.refused + "; nothing is exported");
  }
  EXPECT_FALSE(fs::exists(Path("taken.swf")));
}

TEST_F(RavelinDialogTest, NoOrACancelledFileSelectEndsTheCommandAndReleasesThePrivateCopy) {
  const std::int64_t before = hostapp::LiveAllocations();
  ASSERT_TRUE(hostapp::UserPress(window, kOk));  // the file-select dialog is cancelled
  EXPECT_EQ(Settings().document, nullptr);
  EXPECT_EQ(hostapp::LiveAllocations(), before);

  Touch("movie.swf");
  SetText(10051, Path("movie.swf"));
  answer = kHostAnswerNo;
  ASSERT_TRUE(hostapp::UserPress(window, kOk));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(Settings().document, nullptr);
  EXPECT_EQ(Settings().worker, nullptr);
  EXPECT_EQ(hostapp::LiveAllocations(), before);
  EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
  std::ifstream kept(Path("movie.swf"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "old");
}

TEST_F(RavelinDialogTest, TakeRenderSettingsFillsRangeRateSizeAndOutput) {
  ASSERT_TRUE(hostapp::UserPress(window, 10009));
  EXPECT_EQ(Int(10010), 50);
  EXPECT_EQ(Int(10011), 100);
  EXPECT_EQ(Int(10034), 25);
  EXPECT_EQ(Int(10012), 640);
  EXPECT_EQ(Int(10013), 480);
  EXPECT_EQ(Text(10051), "");
  EXPECT_EQ(Settings().firstFrame, 0);  // the settings follow only on OK
}

TEST_F(RavelinDialogTest, SizePresetsSetTheSizeAndOtherValuesChangeNothing) {
  std::string why;
  ASSERT_TRUE(hostapp::UserChoose(window, 10014, 10028, &why)) << why;
  EXPECT_EQ(Int(10012), 1920);
  EXPECT_EQ(Int(10013), 1080);
  ASSERT_TRUE(hostapp::UserChoose(window, 10014, 10015, &why)) << why;
  EXPECT_EQ(Int(10012), 160);
  EXPECT_EQ(Int(10013), 120);
  // A value that names no preset, as another host's chooser could hand over.
  ASSERT_TRUE(dialog->SetGadgetInt(10014, 10034, 0, 0, 0));
  ASSERT_TRUE(dialog->OnCommand(10014));
  EXPECT_EQ(Int(10012), 160);
  EXPECT_EQ(Int(10013), 120);
}

TEST_F(RavelinDialogTest, LineWidthIsHeldToZeroToTwentyOnOk) {
  SetText(10051, "movie");
  answer = kHostAnswerYes;  // replace the movie of the round before
  for (const auto& [typed, stored] : {std::pair{25, 20}, std::pair{-3, 0}, std::pair{7, 7}}) {
    Set(10058, typed);
    ExportNow();
    EXPECT_EQ(Settings().lineStyle.lineWidth, stored) << typed;
    ExportSettings reread;
    ExportSettings::LoadFromDocument(reread);
    EXPECT_EQ(reread.lineStyle.lineWidth, stored) << typed;
  }
}

TEST_F(RavelinDialogTest, TheHtmlSwitchIsStoredAndShownAgainOnReopening) {
  SetText(10051, "movie");
  std::string why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10052, true, &why)) << why;
  ExportNow();
  EXPECT_TRUE(fs::exists(Path("movie.html")));
  ASSERT_TRUE(dialog->CloseWindow());
  RavelinDialog* reopened = new RavelinDialog;
  ASSERT_EQ(reopened->Show(), 1);
  EXPECT_TRUE(hostapp::FindGadget(reopened->Handle(), 10052)->boolValue);
  EXPECT_EQ(hostapp::FindGadget(reopened->Handle(), 10051)->text, Path("movie.swf"));
  delete reopened;
}

TEST_F(RavelinDialogTest, WhileExportingClosingIsRefusedAndCancelStopsTheWorker) {
  StartLongExport();
  EXPECT_EQ(Buttons(), std::vector<std::int32_t>{kCancel});
  EXPECT_FALSE(hostapp::GadgetUsable(window, 10012));
  EXPECT_FALSE(hostapp::UserClose(window));
  EXPECT_TRUE(dialog->IsOpen());

  WaitPastFirstFrame();
  ASSERT_TRUE(hostapp::UserPress(window, kCancel));
  EXPECT_TRUE(dialog->IsOpen());  // Cancel only asks the worker to stop
  WaitForTheEnd();
  EXPECT_EQ(Settings().worker, nullptr);
  EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
  EXPECT_TRUE(hostapp::GadgetUsable(window, 10012));
  EXPECT_TRUE(fs::exists(Path("long.swf")));  // the frames made whole so far

  ASSERT_TRUE(hostapp::UserPress(window, kCancel));  // idle: Cancel closes
  EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(RavelinDialogTest, AnEndEventLostWhileTheWindowWasClosedDoesNotBlockTheNextExport) {
  SetText(10051, "movie");
  answer = kHostAnswerYes;
  ASSERT_TRUE(hostapp::UserPress(window, kOk));
  ASSERT_NE(Settings().worker, nullptr);
  Settings().worker->Wait();
  ASSERT_TRUE(hostapp::UserPress(window, kCancel));  // the thread has ended: Cancel closes
  ASSERT_FALSE(dialog->IsOpen());
  EXPECT_EQ(hostapp::DeliverPendingEvents(), 1);  // reaches no open window
  ASSERT_EQ(dialog->Show(), 1);
  ExportNow();
  EXPECT_EQ(Settings().worker, nullptr);
}

TEST_F(RavelinDialogTest, FrameRatesWithoutATimeStepAreRefusedAtOk) {
  SetText(10051, "movie");
  const std::int64_t before = hostapp::LiveAllocations();
  Set(10034, 0);
  ASSERT_TRUE(hostapp::UserPress(window, kOk));
  EXPECT_EQ(Settings().worker, nullptr);
  EXPECT_EQ(hostapp::LiveAllocations(), before);
  ASSERT_FALSE(Console().empty());
  EXPECT_EQ(Console().back(),
            "Ravelin: the setting frameRate must be a whole number from 1 to 255 (got 0); nothing is exported");

  Set(10034, 12);
  scene->document()->fps = 0;
  ASSERT_TRUE(hostapp::UserPress(window, kOk));
  EXPECT_EQ(Settings().worker, nullptr);
  EXPECT_EQ(Console().back(), "Ravelin: the document's frame rate is 0, so its frames have no time");
  EXPECT_FALSE(fs::exists(Path("movie.swf")));
  EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
}

// Every allocation from OK to the end of the export in turn fails: the dialog always comes back
// to OK and Cancel, nothing is left behind, and no file is written anywhere but where the typed
// path says (a part of it lost for want of memory must not send the movie elsewhere).
TEST_F(RavelinDialogTest, AFailedAllocationAnywhereInOkLosesNothing) {
  fs::create_directories(dir / "out");
  SetText(10051, Path("out/clip"));
  std::string why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10052, true, &why)) << why;
  answer = kHostAnswerYes;
  ExportNow();  // the texts the dialog keeps exist from here on
  const std::vector<std::string> expected = {"out", "out/clip.html", "out/clip.swf"};
  auto filesUnderDir = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_EQ(filesUnderDir(), expected);
  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    ASSERT_TRUE(hostapp::UserPress(window, kOk));
    if (Buttons() == std::vector<std::int32_t>{kCancel}) WaitForTheEnd();
    step.Disarm();
    ASSERT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
    EXPECT_EQ(Settings().worker, nullptr);
    EXPECT_EQ(Settings().document, nullptr);
    ASSERT_EQ(filesUnderDir(), expected);
    EXPECT_TRUE(Settings().outputPath.Equals(Path("out/clip.swf").c_str()) ||
                Settings().outputPath.Equals(Path("out/clip").c_str()))
        << Settings().outputPath.CText();
  });
}

// A failed allocation while the dialog is made leaves a dialog that refuses to export or exports
// where the typed path says; it never asks for a file when one was typed.
TEST_F(RavelinDialogTest, ADialogMadeShortOfMemoryNeverLosesTheTypedPath) {
  delete dialog;
  dialog = nullptr;
  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    dialog = new RavelinDialog;
    step.Disarm();
    if (dialog && dialog->Show() == 1) {
      window = dialog->Handle();
      SetText(10051, Path("clip"));
      ASSERT_TRUE(hostapp::UserPress(window, kOk));
      if (Buttons() == std::vector<std::int32_t>{kCancel}) WaitForTheEnd();
      EXPECT_TRUE(offered.empty());
      for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "clip.swf");
    }
    delete dialog;
    dialog = nullptr;
  });
}

// Ending the plug-in while an export runs stops the export after its frame in hand instead of
// holding the host until every frame is made; the frames made whole so far are still written.
TEST_F(RavelinDialogTest, DeletingTheDialogDuringAnExportStopsTheWorker) {
  StartLongExport();
  WaitPastFirstFrame();
  delete dialog;
  dialog = nullptr;
  EXPECT_EQ(hostapp::DeliverPendingEvents(), 1);  // the worker's end event, reaching no window
  swfread::Movie movie;
  std::string error;
  ASSERT_TRUE(swfread::ReadSwfFile(Path("long.swf"), movie, error)) << error;
  EXPECT_LT(movie.frameCount, 65535);
}

// Every setting with a gadget, shown from what the scene stores and read back on OK, gadget by
// gadget: what the gadget shows and the value OK takes from it.
TEST_F(RavelinDialogTest, EveryGadgetShowsItsStoredSettingAndOkReadsItBack) {
  ExportSettings stored;
  FillDistinctSettings(stored, Path("stored.swf").c_str());
  ExportSettings::SaveToDocument(stored);
  ASSERT_TRUE(dialog->CloseWindow());
  ASSERT_EQ(dialog->Show(), 1);

  // Each gadget with the setting it shows and a value typed over it.
  struct IntGadget {
    std::int32_t id, typed;
    std::int32_t ExportSettings::*field;
  };
  const IntGadget ints[] = {
      {10010, 4, &ExportSettings::firstFrame},      {10011, 8, &ExportSettings::lastFrame},
      {10034, 24, &ExportSettings::frameRate},      {10012, 32, &ExportSettings::width},
      {10013, 24, &ExportSettings::height},         {10035, 10041, &ExportSettings::renderStyle},
      {10047, 10048, &ExportSettings::faceMode},    {10064, 10068, &ExportSettings::playerQuality},
      {10070, 10073, &ExportSettings::windowMode},  {10074, 10077, &ExportSettings::alignH},
      {10078, 10079, &ExportSettings::alignV},
  };
  const std::pair<std::int32_t, std::int32_t ExportSettings::*> checks[] = {
      {10052, &ExportSettings::htmlPage},
      {10061, &ExportSettings::playerMenu},
      {10062, &ExportSettings::playerLoop},
      {10063, &ExportSettings::playerPlay}};
  for (const auto& g : ints) {
    EXPECT_EQ(Int(g.id), stored.*g.field) << g.id;
    ASSERT_NE(g.typed, stored.*g.field) << g.id << ": typing must change the setting";
  }
  for (const auto& [id, field] : checks) EXPECT_EQ(hostapp::FindGadget(window, id)->boolValue, stored.*field != 0) << id;
  EXPECT_EQ(Int(10058), stored.lineStyle.lineWidth);
  EXPECT_EQ(hostapp::FindGadget(window, 10055)->boolValue, stored.lineStyle.outlines != 0);
  EXPECT_EQ(hostapp::FindGadget(window, 10056)->boolValue, stored.lineStyle.creases != 0);
  EXPECT_EQ(Text(10051), Path("stored.swf"));
  EXPECT_FLOAT_EQ(static_cast<float>(hostapp::FindGadget(window, 10057)->realValue), stored.lineStyle.creaseAngle);
  EXPECT_FLOAT_EQ(static_cast<float>(hostapp::FindGadget(window, 10060)->realValue), stored.lineStyle.transparency);
  const hostapp::Gadget* background = hostapp::FindGadget(window, 10054);
  const hostapp::Gadget* lines = hostapp::FindGadget(window, 10059);
  const FVector& bc = stored.backgroundColour;
  const FVector& lc = stored.lineStyle.lineColour;
  EXPECT_EQ((std::vector<float>{background->rgb[0], background->rgb[1], background->rgb[2], background->brightness}),
            (std::vector<float>{bc.x, bc.y, bc.z, stored.backgroundBrightness}));
  EXPECT_EQ((std::vector<float>{lines->rgb[0], lines->rgb[1], lines->rgb[2], lines->brightness}),
            (std::vector<float>{lc.x, lc.y, lc.z, stored.lineStyle.lineBrightness}));

  std::string why;
  for (const auto& g : ints) {
    if (hostapp::FindGadget(window, g.id)->kind == hostapp::GadgetKind::Choice) {
      ASSERT_TRUE(hostapp::UserChoose(window, g.id, g.typed, &why)) << why;
    } else {
      Set(g.id, g.typed);
    }
  }
  for (const auto& [id, field] : checks) ASSERT_TRUE(hostapp::UserSetCheck(window, id, stored.*field == 0, &why)) << why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10055, stored.lineStyle.outlines == 0, &why)) << why;
  ASSERT_TRUE(hostapp::UserSetCheck(window, 10056, stored.lineStyle.creases == 0, &why)) << why;
  Set(10058, 4);
  ASSERT_TRUE(hostapp::UserSetReal(window, 10057, 0.5, &why)) << why;
  ASSERT_TRUE(hostapp::UserSetReal(window, 10060, 0.25, &why)) << why;
  ASSERT_TRUE(hostapp::UserSetColour(window, 10054, 1.0f, 0.0f, 0.5f, 0.25f, &why)) << why;
  ASSERT_TRUE(hostapp::UserSetColour(window, 10059, 0.0f, 1.0f, 0.25f, 1.0f, &why)) << why;
  SetText(10051, Path("typed.swf"));
  ExportNow();

  const ExportSettings& s = Settings();
  for (const auto& g : ints) EXPECT_EQ(s.*g.field, g.typed) << g.id;
  // Every check box was turned over.
  for (const auto& [id, field] : checks) EXPECT_EQ(s.*field != 0, stored.*field == 0) << id;
  EXPECT_EQ(s.lineStyle.outlines != 0, stored.lineStyle.outlines == 0);
  EXPECT_EQ(s.lineStyle.creases != 0, stored.lineStyle.creases == 0);
  EXPECT_EQ(s.lineStyle.lineWidth, 4);
  EXPECT_EQ(s.lineStyle.creaseAngle, 0.5f);
  EXPECT_EQ(s.lineStyle.transparency, 0.25f);
  EXPECT_STREQ(s.outputPath.CText(), Path("typed.swf").c_str());
  EXPECT_EQ((std::vector<float>{s.backgroundColour.x, s.backgroundColour.y, s.backgroundColour.z,
                                s.backgroundBrightness}),
            (std::vector<float>{1.0f, 0.0f, 0.5f, 0.25f}));
  EXPECT_EQ((std::vector<float>{s.lineStyle.lineColour.x, s.lineStyle.lineColour.y, s.lineStyle.lineColour.z,
                                s.lineStyle.lineBrightness}),
            (std::vector<float>{0.0f, 1.0f, 0.25f, 1.0f}));
  EXPECT_EQ(s.backgroundRGBA.r, 63);  // derived from what OK read
  EXPECT_EQ(s.lineStyle.lineRGBA.a, 191);
}

// What the scene stores goes through the same limits as what is typed: an export the movie
// could not hold is refused at OK, naming the setting and its value.
TEST_F(RavelinDialogTest, StoredSettingsOutsideTheirRangesAreRefusedAtOk) {
  struct Case {
    std::int32_t width, height, frameRate;
    const char* message;
  };
  const Case cases[] = {
      {320, 0, 12, "height must be a whole number from 1 to 3276 (got 0)"},
      {-5, 240, 12, "width must be a whole number from 1 to 3276 (got -5)"},
      {2147483647, 240, 12, "width must be a whole number from 1 to 3276 (got 2147483647)"},
      {320, 10043, 12, "height must be a whole number from 1 to 3276 (got 10043)"},
      {320, 240, 3276, "frameRate must be a whole number from 1 to 255 (got 3276)"},
  };
  const std::int64_t before = hostapp::LiveAllocations();
  for (const Case& c : cases) {
    ExportSettings stored;
    stored.SetDefaults();
    stored.width = c.width;
    stored.height = c.height;
    stored.frameRate = c.frameRate;
    stored.htmlPage = 1;
    EXPECT_TRUE(stored.outputPath.SetCString(Path("movie.swf").c_str()));
    ExportSettings::SaveToDocument(stored);
    ASSERT_TRUE(dialog->CloseWindow());
    ASSERT_EQ(dialog->Show(), 1);
    EXPECT_EQ(Int(10012), c.width);  // shown as stored, so it can be mended
    ASSERT_TRUE(hostapp::UserPress(window, kOk));
    EXPECT_EQ(Settings().worker, nullptr) << c.message;
    EXPECT_EQ(Settings().document, nullptr);
    ASSERT_FALSE(Console().empty());
    EXPECT_EQ(Console().back(), std::string("Ravelin: the setting ") + c.message + "; nothing is exported");
    EXPECT_EQ(Buttons(), (std::vector<std::int32_t>{kOk, kCancel}));
  }
  EXPECT_EQ(hostapp::LiveAllocations(), before);
  EXPECT_FALSE(fs::exists(Path("movie.swf")));
  EXPECT_FALSE(fs::exists(Path("movie.html")));
}

// The gadgets filled while the stored record could not be read show the defaults: OK must not
// export those as if the scene had asked for them.
TEST_F(RavelinDialogTest, OkRefusesWhenTheStoredSettingsCouldNotBeRead) {
  ExportSettings stored;
  stored.SetDefaults();
  stored.frameRate = 25;
  stored.width = 64;
  stored.height = 48;
  EXPECT_TRUE(stored.outputPath.SetCString(Path("movie.swf").c_str()));
  ExportSettings::SaveToDocument(stored);
  int refused = 0;
  SweepAllocationFailures([&](AllocationStep& step) {
    ASSERT_TRUE(dialog->CloseWindow());
    step.Arm();
    const std::int32_t shown = dialog->Show();
    step.Disarm();
    if (shown != 1) {
      ASSERT_EQ(dialog->Show(), 1);  // the next run starts from a shown dialog again
      return;
    }
    ClearConsole();
    ASSERT_TRUE(hostapp::UserPress(window, kOk));
    if (Buttons() == std::vector<std::int32_t>{kCancel}) {
      WaitForTheEnd();
      EXPECT_EQ(Settings().frameRate, 25);  // the stored settings, not the defaults
      EXPECT_EQ(Settings().width, 64);
      fs::remove(Path("movie.swf"));
    } else if (!Console().empty() &&
               Console().back() ==
                   "Ravelin: no memory to read the export settings stored in the scene; nothing is exported") {
      ++refused;
    }
  });
  EXPECT_GT(refused, 0);
}

class OverwriteQuestionTest : public HostFixture {};

TEST_F(OverwriteQuestionTest, ReplacesTheFirstHashOnly) {
  struct Case {
    const char* question;
    const char* shown;
  };
  const Case cases[] = {
      {"Replace #?", "Replace /d/m.swf?"},
      {"# and #", "/d/m.swf and #"},
      {"Replace the movie?", "Replace the movie?"},
      {"", ""},
  };
  for (const auto& c : cases) {
    HostString asked;
    ASSERT_TRUE(OverwriteQuestion(HostString(c.question), HostString("/d/m.swf"), asked));
    EXPECT_STREQ(asked.CText(), c.shown);
  }
}

// A question that could not name the file is no question to answer: it is refused whole.
TEST_F(OverwriteQuestionTest, NoMemoryForTheQuestionIsAFailureNotAQuestionWithoutThePath) {
  const HostString question("Replace #?"), path("/d/m.swf");
  SweepAllocationFailures([&](AllocationStep& step) {
    HostString asked;
    step.Arm();
    const bool made = OverwriteQuestion(question, path, asked);
    step.Disarm();
    if (made) {
      EXPECT_STREQ(asked.CText(), "Replace /d/m.swf?");
    } else {
      EXPECT_TRUE(step.Failed());
    }
  }, {.cap = 20, .folder = {}});
}

}  // namespace
