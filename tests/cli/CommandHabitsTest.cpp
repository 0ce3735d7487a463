// The habits of a command-line tool, through the real binary: what was asked for and could not be
// written is a failure, every option takes its value either way, Ctrl-C at a question cancels as
// anywhere else, and the files written are named in one form.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/RunOnTerminal.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

const char* kScene = R"({"ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 90},
  "view": {"editor": {"position": [0, 0, -10]}},
  "objects": [{"type": "cube", "name": "Box"}]})";

const std::string kRavelin = std::string("'") + RAVELIN_HOST_EXE + "' --plugin '" + RAVELIN_PLUGIN_PATH + "'";

class CommandHabits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = FreshTestDirectory("ravelin-habits");
    WriteFileBytes(dir / "scene.json", kScene);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Frames(const fs::path& movie) {
    swfread::Movie read;
    std::string error;
    EXPECT_TRUE(swfread::ReadSwfFile(movie.string(), read, error)) << movie << ": " << error;
    return read.frameCount;
  }

  fs::path dir;
};

// What --help and --version print goes to stdout; when it cannot be written there, the command
// says so and fails, as for any file it was asked to write.
TEST_F(CommandHabits, TextAskedForThatCannotBeWrittenIsAFailure) {
  struct Case {
    const char* option;
    const char* what;
  };
  for (const Case& c : {Case{"--help", "the help text"}, Case{"-h", "the help text"}, Case{"--version", "the version"}}) {
    const auto run = RunCommand("( '" + std::string(RAVELIN_HOST_EXE) + "' " + c.option + " 2>&1 >/dev/full )");
    EXPECT_EQ(run.status, 1) << c.option << "\n" << run.output;
    EXPECT_TRUE(Says(run, std::string("ravelin: cannot write ") + c.what + " to the standard output (No space left on device)"));
  }
  const auto version = RunCommand("'" + std::string(RAVELIN_HOST_EXE) + "' --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.output, std::regex(R"(ravelin \d+\.\d+\.\d+\n)"))) << version.output;
  const auto help = RunCommand("'" + std::string(RAVELIN_HOST_EXE) + "' --help");
  EXPECT_TRUE(Says(help, "  -h, --help "));
  EXPECT_TRUE(Says(help, "  --version "));
}

// "--name=value" is "--name value" for every option that takes a value; a switch takes none.
TEST_F(CommandHabits, EveryOptionTakesItsValueAfterAnEqualsSignToo) {
  auto run = RunRavelin(dir, "", "scene.json --output=movie --last-frame=2 --fps=30 --style=hidden-lines "
                                 "--crease-angle=30 --plugin='" RAVELIN_PLUGIN_PATH "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Frames(dir / "movie.swf"), 3);

  struct Case {
    const char* options;
    const char* message;
    int status;
  };
  const Case cases[] = {
      {"--html=yes", "ravelin: --html: takes no value (got '--html=yes')", 2},
      {"--overwrite=1", "ravelin: --overwrite: takes no value (got '--overwrite=1')", 2},
      {"--width=", "ravelin: --width: must be a whole number from 1 to 3276 (got '')", 2},
      {"--crease-angle=400", "ravelin: --crease-angle: must be a number of degrees from 0 to 180 (got '400')", 2},
      {"--crease-angle -10", "ravelin: --crease-angle: must be a number of degrees from 0 to 180 (got '-10')", 2},
  };
  for (const Case& c : cases) {
    run = RunRavelin(dir, "", std::string("scene.json --output other ") + c.options);
    EXPECT_EQ(run.status, c.status) << c.options << "\n" << run.output;
    EXPECT_TRUE(Says(run, c.message));
    EXPECT_FALSE(fs::exists(dir / "other.swf")) << c.options;
  }
}

// Ctrl-C while a question waits for its answer cancels the export as Ctrl-C does while the frames
// are made: status 130, a line that says so, and the old file kept.
TEST_F(CommandHabits, CtrlCAtAQuestionCancelsTheExport) {
  struct Case {
    const char* arguments;
    const char* prompt;
  };
  const Case cases[] = {
      {"scene.json --output movie --no-html", "Overwrite it? [y/N] "},
      {"scene.json --no-html", "Save the movie as ["},
  };
  for (const Case& c : cases) {
    PutOldFiles(dir, false);
    const auto run = RunRavelinOnTerminal(dir, c.arguments, c.prompt);
    EXPECT_EQ(run.status, 130) << c.prompt << "\n" << run.output;
    EXPECT_TRUE(Says(run, "ravelin: the export was cancelled with Ctrl-C before it started: nothing was written"));
    EXPECT_EQ(run.output.find("the lines above say why"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(dir / "movie.swf"), kOldMovie);
    EXPECT_EQ(FileNamesIn(dir), (std::set<std::string>{"movie.swf", "scene.json"})) << c.prompt;
  }
}

// The files written are named from the root, whether the path came from --output, from the
// scene's place or from an answer, however the scene was named.
TEST_F(CommandHabits, TheFilesWrittenAreNamedFromTheRoot) {
  fs::create_directories(dir / "sub");
  WriteFileBytes(dir / "sub" / "scene.json", kScene);
  struct Case {
    const char* options;
    fs::path movie;
  };
  const Case cases[] = {
      {"sub/scene.json --save-as-offered --html", dir / "sub" / "scene.swf"},
      {"./sub/../scene.json --output ./out --html", dir / "out.swf"},
      {"scene.json --output sub/ --html", dir / "sub" / "scene.swf"},
  };
  for (const Case& c : cases) {
    const auto run = RunRavelin(dir, "", std::string(c.options) + " --overwrite");
    ASSERT_EQ(run.status, 0) << c.options << "\n" << run.output;
    fs::path page = c.movie;
    page.replace_extension(".html");
    EXPECT_TRUE(Says(run, "ravelin: wrote " + c.movie.string() + "\n")) << c.options;
    EXPECT_TRUE(Says(run, "ravelin: wrote " + page.string() + "\n")) << c.options;
  }
}

}  // namespace
