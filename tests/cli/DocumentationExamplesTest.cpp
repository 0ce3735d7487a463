// What the documentation shows, run through the real binary: every scene it gives exports, the
// examples make the movies the text says, and --help lists the exit statuses the text lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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
