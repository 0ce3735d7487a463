// The ravelin executable end to end: the real binary loads the dlopened plug-in, exports the
// scene, and the movie is read back.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

const char* kScene = R"({"ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 90, "time": 0},
  "render": {"width": 640, "height": 480, "fps": 30, "from": 0, "to": 60, "output": ""},
  "view": {"editor": {"position": [0, 0, -10]}},
  "objects": [{"type": "cube", "name": "Box"}]})";

class RavelinCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = FreshTestDirectory("ravelin-cli");
    WriteFileBytes(dir / "scene.json", kScene);
  }
  void TearDown() override { fs::remove_all(dir); }

  CommandResult Run(const std::string& options, const std::string& scene = "scene.json") {
    return RunRavelin(dir, "", scene + " " + options);
  }
  std::vector<std::string> Files() {
    const std::set<std::string> names = FileNamesIn(dir);
    return {names.begin(), names.end()};
  }
  swfread::Movie ReadMovie(const char* name) {
    swfread::Movie movie;
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile((dir / name).string(), movie, error)) << error;
    return movie;
  }
  std::string Read(const char* name) { return ReadFileBytes(dir / name); }

  fs::path dir;
};

// What the movie's header and its one background tag say.
struct MovieFormat {
  int frames, width, height, rate;
  swfread::Color background;
};

void ExpectFormat(const swfread::Movie& movie, const MovieFormat& want) {
  EXPECT_EQ(movie.version, 4);
  EXPECT_EQ(movie.frameCount, want.frames);
  EXPECT_EQ(movie.frame.xmax, want.width * 20);
  EXPECT_EQ(movie.frame.ymax, want.height * 20);
  EXPECT_EQ(movie.rate, want.rate);
  const auto backgrounds = movie.TagsWithCode(swfread::kSetBackgroundColor);
  ASSERT_EQ(backgrounds.size(), 1u);
  EXPECT_EQ(backgrounds[0]->background, want.background);
}

TEST_F(RavelinCommand, ExportsTheSceneAsAMovieWithItsPage) {
  const auto run = Run("--first-frame 0 --last-frame 90 --fps 12 --width 400 --height 300 "
                       "--background '#FF8000' --style wire-frame --output movie --html");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Says(run, "ravelin: wrote " + (dir / "movie.swf").string()));
  ExpectFormat(ReadMovie("movie.swf"), {37, 400, 300, 12, {0xFF, 0x80, 0x00, 255}});
  EXPECT_NE(Read("movie.html").find("<TITLE>movie</TITLE>\r\n"), std::string::npos);
}

// The demo scene as the README exports it: its stored settings say 0 to 90 at 30 frames per
// second into a 15 fps movie of 480 x 360 pixels, a pale blue background and an HTML page.
TEST_F(RavelinCommand, ExportsTheDemoSceneWithItsStoredSettings) {
  fs::copy_file(fs::path(RAVELIN_SOURCE_DIR) / "examples" / "demo.json", dir / "demo.json");
  const auto run = Run("", "demo.json");
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectFormat(ReadMovie("demo.swf"), {46, 480, 360, 15, {242, 242, 255, 255}});
  EXPECT_TRUE(fs::exists(dir / "demo.html"));
}

TEST_F(RavelinCommand, TakesTheRenderSettingsAndCanStoreTheSettingsInTheScene) {
  auto run = Run("--take-render-settings --fps 10 --output stored --save-settings");
  ASSERT_EQ(run.status, 0) << run.output;
  swfread::Movie movie = ReadMovie("stored.swf");
  EXPECT_EQ(movie.frameCount, 21);  // 0 to 2 s at 10 frames per second
  EXPECT_EQ(movie.frame.xmax, 640 * 20);
  EXPECT_NE(Read("scene.json").find("1008095"), std::string::npos);

  fs::remove(dir / "stored.swf");
  run = Run("");  // the stored settings: same range, rate and file
  ASSERT_EQ(run.status, 0) << run.output;
  movie = ReadMovie("stored.swf");
  EXPECT_EQ(movie.frameCount, 21);
  EXPECT_EQ(movie.rate, 10);
}

TEST_F(RavelinCommand, RefusesNonsenseOptionsAndWritesNothing) {
  const char* cases[] = {
      "--width 0",        "--height -5",           "--width 5000",
      "--fps 0",          "--style oil-paint",     "--background red",
      "--line-colour 1,2,3", "--fps",              "--no-such-option",
  };
  for (const char* options : cases) {
    const auto run = Run(std::string(options) + " --output movie");
    EXPECT_EQ(run.status, 2) << options << "\n" << run.output;
    EXPECT_EQ(run.output.rfind("ravelin: --", 0), 0u) << run.output;
    EXPECT_EQ(Files(), std::vector<std::string>{"scene.json"}) << options;
  }
}

// Settings the movie could not hold are refused with the setting and its value, wherever they
// come from: stored in the scene or asked for by a range.
TEST_F(RavelinCommand, RefusesAnExportTheMovieCouldNotHold) {
  struct Case {
    const char* stored;  // the scene's stored record, after key 1000
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {R"("1005": {"int": 12}, "1006": {"int": 32}, "1007": {"int": 0})", "",
       "the setting height must be a whole number from 1 to 3276 (got 0)"},
      {R"("1005": {"int": 12}, "1006": {"int": 65535}, "1007": {"int": 24})", "",
       "the setting width must be a whole number from 1 to 3276 (got 65535)"},
      {R"("1005": {"int": 3276}, "1006": {"int": 32}, "1007": {"int": 24})", "",
       "the setting frameRate must be a whole number from 1 to 255 (got 3276)"},
      {R"("1003": {"int": 10038}, "1005": {"int": 12}, "1006": {"int": 32}, "1007": {"int": 24})", "",
       "the setting renderStyle must be one of 10037, 10039, 10041, 10043, 10044, 10045, 10046 (got 10038)"},
      {R"("1003": {"int": 10037}, "1005": {"int": 12}, "1006": {"int": 32}, "1007": {"int": 24})",
       "--last-frame 2147483647", "the frame range makes 858993459 movie frames, more than the 65535 a movie holds"},
  };
  for (const Case& c : cases) {
    std::string scene = kScene;
    scene.replace(scene.rfind('}'), 1,
                  std::string(R"(, "pluginData": {"1008095": {"container": {"1000": {"int": 1}, )") + c.stored + "}}}}");
    std::ofstream(dir / "scene.json") << scene;
    const auto run = Run(std::string(c.options) + " --output movie");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Says(run, c.message));
    EXPECT_EQ(Files(), std::vector<std::string>{"scene.json"}) << c.message;
  }
}

// A frame range that ends before it starts makes no frame, whichever of its ends come from the
// options, the render settings or the stored settings: it is refused and the old movie is kept.
TEST_F(RavelinCommand, RefusesAFrameRangeThatEndsBeforeItStarts) {
  struct Case {
    const char* render;  // replaces the scene's render range
    const char* stored;  // the scene's stored record, after key 1000; null for none
    const char* options;
    const char* range;
  };
  const Case cases[] = {
      {R"("from": 0, "to": 60)", nullptr, "--first-frame 95", "from frame 95 to frame 90"},
      {R"("from": 60, "to": 0)", nullptr, "--take-render-settings", "from frame 60 to frame 0"},
      {R"("from": 0, "to": 60)", R"("1001": {"int": 50}, "1002": {"int": 10})", "", "from frame 50 to frame 10"},
      {R"("from": 0, "to": 60)", R"("1001": {"int": 5}, "1002": {"int": 10})", "--last-frame 4", "from frame 5 to frame 4"},
  };
  for (const Case& c : cases) {
    std::string scene = kScene;
    const std::string range = R"("from": 0, "to": 60)";
    scene.replace(scene.find(range), range.size(), c.render);
    if (c.stored) {
      scene.replace(scene.rfind('}'), 1,
                    std::string(R"(, "pluginData": {"1008095": {"container": {"1000": {"int": 1}, )") + c.stored + "}}}}");
    }
    WriteFileBytes(dir / "scene.json", scene);
    WriteFileBytes(dir / "movie.swf", "old");
    const auto run = Run(std::string(c.options) + " --output movie --overwrite");
    EXPECT_EQ(run.status, 1) << c.options << "\n" << run.output;
    EXPECT_TRUE(Says(run, std::string("the frame range ") + c.range + " has no frames")) << run.output;
    EXPECT_EQ(Read("movie.swf"), "old") << c.options;
  }
}

// A movie that reaches a limit of the format (here its 65535 character ids, in the fifth frame
// of 3000 cubes) ends before that frame: the export stops there, says so, and does not claim
// success.
TEST_F(RavelinCommand, AMovieCutShortByTheFormatsLimitsIsNotASuccess) {
  std::string cubes;
  for (int i = 0; i < 3000; ++i) {
    cubes += std::string(i ? ", " : "") + R"({"type": "cube", "name": "c)" + std::to_string(i) +
             R"(", "size": [4, 4, 4], "position": [)" +
             std::to_string(i % 60 * 10 - 300) + ", " + std::to_string(i / 60 * 10 - 250) + ", 0]}";
  }
  WriteFileBytes(dir / "scene.json", R"({"ravelinScene": 1, "document": {"fps": 30, "start": 0, "end": 30},
    "view": {"editor": {"position": [0, 0, -900]}}, "objects": [)" + cubes + "]}");
  const auto run = Run("--style cartoon-quantized --width 320 --height 240 --last-frame 30 --output movie");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "no character id left for another shape (at most 65535 per movie); the movie is cut "
                        "to its first 5 frames"));
  EXPECT_TRUE(Says(run, "the movie is full in movie frame 5 of 13; the export stops"));
  EXPECT_TRUE(Says(run, "the movie was cut short"));
  EXPECT_FALSE(Says(run, "FLASHASSERT")) << "shapes of the frames after the cut were still made";
  EXPECT_FALSE(Says(run, "frame 6")) << "frames after the cut were still made";
  EXPECT_EQ(ReadMovie("movie.swf").frameCount, 5);
}

// "--output ." names the folder, so the movie takes the scene's name there; "--" lets a scene's
// name start with a dash.
TEST_F(RavelinCommand, TakesAFolderAsOutputAndAnySceneNameAfterTwoDashes) {
  auto run = Run("--output .");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadMovie("scene.swf").version, 4);
  fs::rename(dir / "scene.json", dir / "-odd.json");
  run = Run("--output odd -- -odd.json", "");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadMovie("odd.swf").version, 4);
}

TEST_F(RavelinCommand, KeepsAnExistingMovieUnlessToldToOverwrite) {
  std::ofstream(dir / "movie.swf") << "old";
  auto run = Run("--output movie");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "movie.swf exists already"));
  EXPECT_TRUE(Says(run, "--overwrite"));
  EXPECT_EQ(Read("movie.swf"), "old");

  run = Run("--output movie --overwrite");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadMovie("movie.swf").version, 4);
}

// The HTML page follows the movie's rule: without --overwrite an existing file is kept, here the
// scene itself, and nothing is exported.
TEST_F(RavelinCommand, KeepsAnExistingPageUnlessToldToOverwrite) {
  fs::rename(dir / "scene.json", dir / "pgs.html");
  auto run = Run("--html --output pgs", "pgs.html");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "pgs.html exists already"));
  EXPECT_EQ(Read("pgs.html"), kScene);
  EXPECT_EQ(Files(), std::vector<std::string>{"pgs.html"});

  std::ofstream(dir / "scene.json") << kScene;
  std::ofstream(dir / "movie.html") << "old";
  run = Run("--html --output movie --overwrite");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Read("movie.html").find("<TITLE>movie</TITLE>"), std::string::npos);
}

// A replaced movie keeps what it was: a link stays a link to the file it names, and a read-only
// file, replaced only on --overwrite, stays read-only.
TEST_F(RavelinCommand, OverwritingKeepsTheLinkAndTheModeOfTheMovie) {
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "target.swf") << "old";
  fs::permissions(dir / "real" / "target.swf", fs::perms(0444));
  fs::create_symlink("real/target.swf", dir / "movie.swf");
  const auto run = Run("--output movie --overwrite");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::is_symlink(dir / "movie.swf"));
  EXPECT_EQ(ReadMovie("real/target.swf").version, 4);
  EXPECT_EQ(fs::status(dir / "real" / "target.swf").permissions(), fs::perms(0444));
}

// The movie and the page never replace the scene they are made from, even on --overwrite and
// however the path reaches it: the export is refused before it starts and the scene is kept.
TEST_F(RavelinCommand, NeverWritesOverTheSceneItExports) {
  struct Case {
    const char* scene;    // the scene's file name; the test puts a link "movie.swf" to it
    const char* options;
    const char* refused;  // what the export may not write, and where
    const char* file;
  };
  const Case cases[] = {
      {"s2.swf", "--output ./s2 --save-settings", "the movie", "s2.swf"},
      {"scene.json", "--output movie", "the movie", "movie.swf"},
      {"pgs.html", "--output pgs --html", "the HTML page", "pgs.html"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFileBytes(dir / c.scene, kScene);
    if (std::string(c.scene) == "scene.json") fs::create_symlink("scene.json", dir / "movie.swf");
    const auto run = Run(std::string(c.options) + " --overwrite", c.scene);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Says(run, "it is the scene being exported, so it is not replaced")) << run.output;
    EXPECT_TRUE(Says(run, std::string(c.refused) + " cannot be written to " + (dir / c.file).string())) << run.output;
    EXPECT_EQ(Read(c.scene), kScene) << c.options;
    EXPECT_LE(Files().size(), 2u) << c.options;  // the scene, and the link when there is one
  }
  WriteFileBytes(dir / "scene.json", kScene);
  fs::create_hard_link(dir / "scene.json", dir / "hard.swf");
  const auto run = Run("--output hard --overwrite");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(Read("scene.json"), kScene);
}

// A write-protected scene takes the settings only on --overwrite, as a read-only movie is replaced;
// it is known before anything is exported, and it stays read-only.
TEST_F(RavelinCommand, StoresTheSettingsInAReadOnlySceneOnlyOnOverwrite) {
  fs::permissions(dir / "scene.json", fs::perms(0444));
  auto run = Run("--output movie --save-settings");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "the scene file scene.json is read-only, so --save-settings cannot store the settings"));
  EXPECT_EQ(Read("scene.json"), kScene);
  EXPECT_EQ(Files(), std::vector<std::string>{"scene.json"});

  run = Run("--output movie --save-settings --overwrite");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Read("scene.json").find("1008095"), std::string::npos);
  EXPECT_EQ(fs::status(dir / "scene.json").permissions(), fs::perms(0444));
}

// When the plug-in had no memory to store the settings at OK, saving the scene would store the
// settings it was loaded with: the scene is left as it was and the run does not claim success.
TEST_F(RavelinCommand, DoesNotClaimToStoreSettingsThePlugInCouldNotStore) {
  for (int n = 1; n <= 300; ++n) {
    WriteFileBytes(dir / "scene.json", kScene);  // an earlier run may have stored settings in it
    const auto run =
        RunRavelin(dir, "RAVELIN_FAIL_ALLOCATION=" + std::to_string(n),
                   "scene.json --output stored --overwrite --no-html --save-settings");
    if (!Says(run, "they are not stored")) continue;
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_TRUE(Says(run, "the settings were not stored in scene.json")) << run.output;
    EXPECT_FALSE(Says(run, "stored the export settings")) << run.output;
    EXPECT_EQ(Read("scene.json"), kScene);
    return;
  }
  FAIL() << "no refused allocation kept the plug-in from storing its settings";
}

// A place that takes no file is found before the first frame, with the system's reason.
TEST_F(RavelinCommand, RefusesAnOutputPlaceThatTakesNoFileBeforeTheFirstFrame) {
  const auto run = Run("--last-frame 10000000 --fps 255 --output missing/movie");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "missing: No such file or directory"));
  EXPECT_TRUE(Says(run, "the movie cannot be written to " + (dir / "missing/movie.swf").string()));
  EXPECT_EQ(run.output.find("frame "), std::string::npos) << run.output;
  EXPECT_EQ(Files(), std::vector<std::string>{"scene.json"});
}

TEST_F(RavelinCommand, WithoutAnOutputFileAsksOrTakesTheOfferedName) {
  auto run = Run("");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "no output file given"));
  EXPECT_EQ(Files(), std::vector<std::string>{"scene.json"});

  run = Run("--save-as-offered");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadMovie("scene.swf").version, 4);
}

// The file-select dialog on a terminal: the answers are typed into a pseudo-terminal. A folder
// means the offered name in it; an existing file is asked about, here or by the export when it
// adds the suffix, and a No asks for another name (the end of input then gives up).
TEST_F(RavelinCommand, ConfirmsAnExistingFileChosenInTheFileSelectDialog) {
  struct Case {
    const char* typed;  // the lines typed, each ended by \n
    const char* file;   // the file the movie goes to
    bool written;
  };
  const Case cases[] = {
      {"sub", "sub/scene.swf", true},
      {".", "scene.swf", true},
      {"old.swf\ny", "old.swf", true},
      {"old.swf\nn", "old.swf", false},
      {"old\nn", "old.swf", false},
      {"old.swf\nn\nfresh", "fresh.swf", true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    WriteFileBytes(dir / "scene.json", kScene);
    WriteFileBytes(dir / "old.swf", "old");
    const std::string ravelin = std::string("'") + RAVELIN_HOST_EXE + "' --plugin '" + RAVELIN_PLUGIN_PATH + "'";
    const auto run = RunCommand("cd '" + dir.string() + "' && (printf '" + c.typed + "\\n' | script -qec \"" +
                                ravelin + " scene.json --no-html\" /dev/null)");
    EXPECT_EQ(run.status, c.written ? 0 : 1) << c.typed << "\n" << run.output;
    if (c.written) {
      EXPECT_EQ(ReadMovie(c.file).version, 4) << c.typed;
    } else {
      EXPECT_EQ(Read(c.file), "old") << c.typed;
    }
    if (std::string(c.file) != "old.swf") {
      EXPECT_EQ(Read("old.swf"), "old") << c.typed;
    }
  }

  // Without a terminal the offered file is taken only where it replaces nothing.
  WriteFileBytes(dir / "scene.swf", "old");
  auto run = Run("--save-as-offered --no-html");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Says(run, "the offered scene.swf exists already: the file is kept"));
  EXPECT_EQ(Read("scene.swf"), "old");
  run = Run("--save-as-offered --no-html --overwrite");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadMovie("scene.swf").version, 4);
}

TEST_F(RavelinCommand, ReportsASceneItCannotLoad) {
  std::ofstream(dir / "scene.json") << "{ not json";
  auto run = Run("--output movie");
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_TRUE(Says(run, "scene.json"));
  EXPECT_EQ(Files(), std::vector<std::string>{"scene.json"});

  fs::create_directories(dir / "folder.json");
  run = Run("--output movie", "folder.json");
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_TRUE(Says(run, "folder.json: is a directory, not a scene file"));
}

TEST_F(RavelinCommand, HelpListsTheOptions) {
  const auto run = RunCommand(std::string(RAVELIN_HOST_EXE) + " --help");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Says(run, "--style NAME"));
  EXPECT_TRUE(Says(run, "--overwrite"));
}

// Ctrl-C while the frames are made: the export stops after its frame and the frames so far are
// still written.
TEST_F(RavelinCommand, CtrlCCancelsAndKeepsTheFramesMadeSoFar) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const std::string exe = RAVELIN_HOST_EXE, plugin = RAVELIN_PLUGIN_PATH;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(output[1], STDERR_FILENO);
    close(output[0]);
    if (chdir(dir.c_str()) != 0) _exit(99);
    execl(exe.c_str(), exe.c_str(), "--plugin", plugin.c_str(), "scene.json", "--last-frame",
          "7000", "--fps", "255", "--output", "long", static_cast<char*>(nullptr));
    _exit(98);
  }
  close(output[1]);
  std::string seen;
  char buffer[256];
  bool interrupted = false;
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<std::size_t>(n));
    if (!interrupted && seen.find("frame ") != std::string::npos) {
      kill(child, SIGINT);
      interrupted = true;
    }
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(interrupted) << seen;
  ASSERT_TRUE(WIFEXITED(status)) << seen;
  EXPECT_EQ(WEXITSTATUS(status), 130) << seen;
  EXPECT_NE(seen.find("cancelling"), std::string::npos) << seen;
  const swfread::Movie movie = ReadMovie("long.swf");
  EXPECT_GE(movie.frameCount, 1);
  EXPECT_LT(movie.frameCount, 65535);
}

}  // namespace
