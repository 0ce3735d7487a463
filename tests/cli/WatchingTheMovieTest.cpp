// What the README says of watching a movie and its page holds for the files the README's run
// command writes: the page is the OBJECT/EMBED page, and it names its movie by the file name
// alone, so that it plays in a SWF player wherever it stands beside the movie.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(WatchingTheMovie, TheReadmesPageNamesItsMovieBesideIt) {
  const std::string readme = ReadFileBytes(fs::path(RAVELIN_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("## Watching the movie");
  ASSERT_NE(section, std::string::npos);
  const std::string text = readme.substr(section, readme.find("\n## ", section + 1) - section);
  for (const char* said : {"build/demo.swf", "build/demo.html", "OBJECT/EMBED", "Ruffle"}) {
    EXPECT_NE(text.find(said), std::string::npos) << said;
  }

  // As the README's run command writes them, into a folder of their own.
  const fs::path dir = FreshTestDirectory("ravelin-watching");
  PutDemoScene(dir);
  fs::create_directories(dir / "build");
  const auto run = RunRavelin(dir, "", "scene.json --output build/demo.swf --html --overwrite --last-frame 0");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string page = ReadFileBytes(dir / "build" / "demo.html");
  EXPECT_NE(page.find("<PARAM NAME=movie VALUE=\"demo.swf\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<EMBED src=\"demo.swf\""), std::string::npos) << page;
  EXPECT_TRUE(fs::exists(dir / "build" / "demo.swf"));
  fs::remove_all(dir);
}

}  // namespace
