// Every input the scene loader's fuzz run ever failed on: refused with a message, or loaded, saved
// and loaded again to the same text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EachKeptInputIsRefusedOrRoundTrips) {
  const fs::path folder = fs::path(RAVELIN_SOURCE_DIR) / "fuzz" / "regressions";
  ASSERT_TRUE(fs::is_directory(folder));
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".md") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    HostDocumentData* first = hostapp::ParseScene(text.str(), "kept.json", error);
    if (!first) {
      EXPECT_FALSE(error.empty()) << entry.path();
      continue;
    }
    const std::string saved = hostapp::SceneToText(*first);
    hostapp::FreeDocument(first);
    HostDocumentData* second = hostapp::ParseScene(saved, "saved.json", error);
    ASSERT_NE(second, nullptr) << entry.path() << ": " << error;
    EXPECT_EQ(hostapp::SceneToText(*second), saved) << entry.path();
    hostapp::FreeDocument(second);
  }
}

}  // namespace
