// Which render styles each line and face option serves, through the real binary: --help names
// them for every such option, and an export in each style changes with the option exactly where
// --help says it serves that style.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPolygonStyles = {"wire-frame", "hidden-lines", "lines-by-colour", "filled"};
const std::vector<std::string> kCartoonStyles = {"cartoon-quantized", "cartoon-snapped-normals", "cartoon-two-tone"};

// A scene where every option can show: two cubes that pass through each other (their crossing
// is an outline of hidden-lines), a coarse sphere (its edges are creases at 10 degrees, not at
// 60), and a card seen from behind (only flipped faces show it).
const char* kScene = R"({"ravelinScene": 1,
  "view": {"editor": {"position": [0, 80, -300], "rotation": [0, -15, 0]}},
  "objects": [{"type": "cube", "name": "A", "position": [-40, 0, 0], "rotation": [30, 20, 0]},
              {"type": "cube", "name": "B", "position": [0, 30, 0], "rotation": [-20, 10, 0]},
              {"type": "sphere", "name": "Ball", "position": [90, 0, 40], "radius": 50, "segments": 12},
              {"type": "plane", "name": "Card", "position": [-100, -40, 0], "rotation": [0, 180, 0],
               "size": [80, 80]}]})";

// The styles an option's --help text says it serves: the last "(in ...)" of its text, with "the
// polygon styles" and "the cartoon styles" for their groups.
std::set<std::string> StylesServed(const std::string& help, const std::string& option) {
  std::string text;
  std::istringstream lines(help);
  bool inOption = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) == 0) inOption = line.rfind("  " + option + " ", 0) == 0;
    if (inOption) text += line.substr(line.find_first_not_of(' ')) + " ";
  }
  std::set<std::string> served;
  const std::size_t in = text.rfind("(in ");
  if (in == std::string::npos) return served;
  const std::string list = text.substr(in + 4, text.find_first_of(");", in) - in - 4);
  auto add = [&](const std::vector<std::string>& styles) { served.insert(styles.begin(), styles.end()); };
  if (list.find("the polygon styles") != std::string::npos) add(kPolygonStyles);
  if (list.find("the cartoon styles") != std::string::npos) add(kCartoonStyles);
  for (const auto& styles : {kPolygonStyles, kCartoonStyles}) {
    for (const std::string& style : styles) {
      if (list.find(style) != std::string::npos) served.insert(style);
    }
  }
  return served;
}

class StyleOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = FreshTestDirectory("ravelin-style-options");
    WriteFileBytes(dir / "scene.json", kScene);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Export(const std::string& style, const std::string& options) {
    const auto run = RunRavelin(dir, "", "scene.json --overwrite --output movie --style " + style + " " + options);
    EXPECT_EQ(run.status, 0) << style << " " << options << "\n" << run.output;
    return ReadFileBytes(dir / "movie.swf");
  }

  fs::path dir;
};

TEST_F(StyleOptions, EachOptionChangesTheStylesItsHelpNamesAndNoOthers) {
  const auto help = RunCommand(std::string("'") + RAVELIN_HOST_EXE + "' --help");
  struct Case {
    const char* option;  // as --help lists it
    const char* given;   // what the export is given: a change from the defaults
  };
  const Case cases[] = {
      {"--no-outlines", "--no-outlines"},    {"--no-creases", "--no-creases"},
      {"--crease-angle", "--crease-angle 10"}, {"--line-width", "--line-width 3"},
      {"--faces", "--faces flipped"},
  };
  std::vector<std::string> styles = kPolygonStyles;
  styles.insert(styles.end(), kCartoonStyles.begin(), kCartoonStyles.end());
  for (const std::string& style : styles) {
    const std::string plain = Export(style, "");
    ASSERT_FALSE(plain.empty()) << style;
    for (const Case& c : cases) {
      const std::set<std::string> served = StylesServed(help.output, c.option);
      EXPECT_FALSE(served.empty()) << c.option << " names no style in --help:\n" << help.output;
      const bool changed = Export(style, c.given) != plain;
      EXPECT_EQ(changed, served.count(style) == 1) << c.given << " in " << style;
    }
  }
}

// With faces turned away dropped (the default), a closed object's wire frame shows only the
// edges of the faces towards the camera, the hidden-lines movie of a lone cube; with flipped
// faces it also draws the hidden edges.
TEST_F(StyleOptions, TheWireFrameShowsHiddenEdgesOnlyWithFlippedFaces) {
  WriteFileBytes(dir / "scene.json", R"({"ravelinScene": 1,
    "view": {"editor": {"position": [0, 80, -300], "rotation": [0, -15, 0]}},
    "objects": [{"type": "cube", "name": "A", "rotation": [30, 20, 0]}]})");
  const std::string hiddenLines = Export("hidden-lines", "");
  EXPECT_EQ(Export("wire-frame", ""), hiddenLines);
  EXPECT_EQ(Export("wire-frame", "--faces front"), hiddenLines);
  EXPECT_GT(Export("wire-frame", "--faces flipped").size(), hiddenLines.size());
}

}  // namespace
