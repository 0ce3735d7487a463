// What the documentation shows, run through the real binary: every scene it gives exports, the
// examples make the movies the text says, and --help lists the exit statuses the text lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

std::string DocText(const char* name) {
  return ReadFileBytes(fs::path(RAVELIN_SOURCE_DIR) / "docs" / name);
}

// The ```json blocks of a document, in order. Every one of them is a whole scene file, so that
// a reader can save it and export it as it stands.
std::vector<std::string> JsonBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::istringstream lines(text);
  std::string line, block;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!inside && line == "```json") {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      block += line + "\n";
    }
  }
  return blocks;
}

class DocumentationExamples : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-docs"); }
  void TearDown() override { fs::remove_all(dir); }

  // Exports the block as dir/example.json under the name the export offers (the scene's own or
  // its render settings' output file) and reads back the one movie it wrote.
  swfread::Movie Export(const std::string& block, const std::string& where) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFileBytes(dir / "example.json", block);
    const auto run = RunRavelin(dir, "", "example.json --save-as-offered");
    EXPECT_EQ(run.status, 0) << where << "\n" << block << run.output;
    swfread::Movie movie;
    for (const std::string& name : FileNamesIn(dir)) {
      if (fs::path(name).extension() != ".swf") continue;
      std::string error;
      EXPECT_TRUE(swfread::ReadSwfFile((dir / name).string(), movie, error)) << where << ": " << error;
    }
    EXPECT_GE(movie.frameCount, 1) << where << ": no movie\n" << run.output;
    return movie;
  }

  fs::path dir;
};

TEST_F(DocumentationExamples, EveryJsonBlockIsASceneThatExports) {
  for (const char* doc : {"scene-format.md", "command-line.md"}) {
    const auto blocks = JsonBlocks(DocText(doc));
    EXPECT_FALSE(blocks.empty()) << doc;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Export(blocks[i], std::string(doc) + ", json block " + std::to_string(i + 1));
    }
  }
}

// What the text says of its examples: the stored settings hold a few keys, and every other
// setting is its default (12 frames per second, 320 x 240, white).
TEST_F(DocumentationExamples, StoredSettingsThatHoldAFewKeysExportAsTheTextSays) {
  struct Case {
    const char* doc;
    int frames;  // movie frames of the stored range at the default 12 per second
  };
  for (const Case& c : {Case{"scene-format.md", 25}, Case{"command-line.md", 13}}) {
    const std::string block = JsonBlocks(DocText(c.doc)).at(0);
    ASSERT_NE(block.find("\"1008095\""), std::string::npos) << c.doc << ": the first block stores settings";
    const swfread::Movie movie = Export(block, c.doc);
    EXPECT_EQ(movie.frameCount, c.frames) << c.doc;
    EXPECT_EQ(movie.rate, 12) << c.doc;
    EXPECT_EQ(movie.frame.xmax, 320 * 20) << c.doc;
    EXPECT_EQ(movie.frame.ymax, 240 * 20) << c.doc;
    const auto backgrounds = movie.TagsWithCode(swfread::kSetBackgroundColor);
    ASSERT_EQ(backgrounds.size(), 1u) << c.doc;
    EXPECT_EQ(backgrounds[0]->background, (swfread::Color{255, 255, 255, 255})) << c.doc;
  }
  EXPECT_TRUE(fs::exists(dir / "example.swf"));  // the last one offered the scene's own name
}

// The shapes' bounds, in twips, of what is on show once frame `frame` of the movie has played.
swfread::Rect ShownBounds(const swfread::Movie& movie, std::size_t frame) {
  swfread::Rect all{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
  for (const swfread::Tag* definition : movie.ShownAfterFrame(frame)) {
    const swfread::Rect& r = definition->shape.bounds;
    all = {std::min(all.xmin, r.xmin), std::max(all.xmax, r.xmax), std::min(all.ymin, r.ymin),
           std::max(all.ymax, r.ymax)};
  }
  return all;
}

// Every export the text tells a user to make, as it tells it: the scene saved under the name the
// text gives it (or the example file where the text runs it from the build directory), the
// command the text gives, and the movie it makes where the text says, with the frames it says.
TEST_F(DocumentationExamples, EachExportTheTextDescribesMakesTheMovieItSays) {
  struct Case {
    const char* doc;
    int block;              // the json block of the doc; -1: examples/demo.json
    const char* scene;      // where the scene is put, from dir
    const char* run;        // where the command runs, from dir
    const char* arguments;
    std::vector<std::string> written;  // from dir
    int frames, rate, width, height;
  };
  const Case cases[] = {
      {"command-line.md", -1, "examples/demo.json", "build", "../examples/demo.json",
       {"examples/demo.swf", "examples/demo.html"}, 46, 15, 480, 360},
      {"command-line.md", -1, "examples/demo.json", "build",
       "../examples/demo.json --style wire-frame --fps 12 --output wire --no-html", {"build/wire.swf"},
       37, 12, 480, 360},
      {"command-line.md", 0, "box.json", ".", "box.json --output box", {"box.swf"}, 13, 12, 320, 240},
      {"scene-format.md", 0, "spin.json", ".", "spin.json --save-as-offered", {"spin.swf"}, 25, 12, 320, 240},
      {"scene-format.md", 1, "slide.json", ".", "slide.json --output slide", {"slide.swf"}, 37, 12, 320, 240},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.doc) + ": ravelin " + c.arguments;
    fs::remove_all(dir);
    fs::create_directories(dir / c.run);
    fs::create_directories((dir / c.scene).parent_path());
    WriteFileBytes(dir / c.scene, c.block < 0 ? ReadFileBytes(fs::path(RAVELIN_SOURCE_DIR) / "examples" / "demo.json")
                                              : JsonBlocks(DocText(c.doc)).at(static_cast<std::size_t>(c.block)));
    const auto run = RunRavelin(dir / c.run, "", c.arguments);
    EXPECT_EQ(run.status, 0) << where << "\n" << run.output;
    std::set<std::string> files{fs::path(c.scene).lexically_normal().string()};
    for (const std::string& w : c.written) files.insert(w);
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file()) found.insert(fs::relative(entry.path(), dir).string());
    EXPECT_EQ(found, files) << where;
    swfread::Movie movie;
    std::string error;
    ASSERT_TRUE(swfread::ReadSwfFile((dir / c.written[0]).string(), movie, error)) << where << ": " << error;
    EXPECT_EQ(movie.frameCount, c.frames) << where;
    EXPECT_EQ(movie.rate, c.rate) << where;
    EXPECT_EQ(movie.frame.xmax, c.width * 20) << where;
    EXPECT_EQ(movie.frame.ymax, c.height * 20) << where;
    if (std::string(c.written[0]) != "slide.swf" || movie.frameCount != 37) continue;
    // The box slides to the right over the first second (12 frames), and the camera zooms in
    // over three: the drawing moves right, and grows until the last frame, still in view.
    const swfread::Rect start = ShownBounds(movie, 0), second = ShownBounds(movie, 12), end = ShownBounds(movie, 36);
    EXPECT_GT(second.xmin + second.xmax, start.xmin + start.xmax) << where;
    EXPECT_GT(second.ymax - second.ymin, start.ymax - start.ymin) << where;
    EXPECT_GT(end.ymax - end.ymin, second.ymax - second.ymin) << where;
    EXPECT_GT(end.xmax - end.xmin, second.xmax - second.xmin) << where;
    EXPECT_LT(end.xmax, movie.frame.xmax) << where;
  }
}

// The statuses of --help and of the documentation's table, each with the words its line opens
// with: they are the same statuses, in the same order, and each table row opens with the help's
// words.
TEST_F(DocumentationExamples, HelpAndTheDocumentationGiveTheSameExitStatuses) {
  const auto run = RunRavelin(dir, "", "--help");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::size_t helpStart = run.output.find("\nExit status:\n");
  ASSERT_NE(helpStart, std::string::npos) << run.output;
  std::vector<std::pair<std::string, std::string>> help, table;
  const std::regex helpLine(R"(^  (\d+) +(.+)$)");
  std::istringstream helpLines(run.output.substr(helpStart + 14));
  for (std::string line; std::getline(helpLines, line) && !line.empty();) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, helpLine)) << line;
    help.emplace_back(m[1], m[2]);
  }
  const std::string doc = DocText("command-line.md");
  const std::size_t docStart = doc.find("## Exit status");
  ASSERT_NE(docStart, std::string::npos);
  const std::regex row(R"(^\| (\d+) \| (.+) \|$)");
  std::istringstream docLines(doc.substr(docStart, doc.find("\n## ", docStart + 1) - docStart));
  for (std::string line; std::getline(docLines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row)) table.emplace_back(m[1], m[2]);
  }
  ASSERT_EQ(help.size(), table.size()) << run.output;
  for (std::size_t i = 0; i < help.size(); ++i) {
    EXPECT_EQ(help[i].first, table[i].first);
    EXPECT_EQ(table[i].second.rfind(help[i].second, 0), 0u)
        << "status " << help[i].first << ": --help says \"" << help[i].second << "\", the table \""
        << table[i].second << "\"";
  }
}

}  // namespace
