#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"

namespace {

// Damaged copies of the demo scene (bytes changed, dropped, cut short): each is loaded whole or
// refused with a message that names the file; none may crash the host.
TEST(SceneFileMutations, AreLoadedOrRefusedNeverCrash) {
  std::ifstream in(std::string(RAVELIN_SOURCE_DIR) + "/examples/demo.json");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string original = buffer.str();
  ASSERT_FALSE(original.empty());
  const char replacements[] = "{}[]\",:0123456789-.eE \ntruefalsnul";
  std::mt19937 random(20261215);
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = original;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = replacements[random() % (sizeof replacements - 1)]; break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.resize(at); break;
      }
    }
    std::string error;
    HostDocumentData* document = hostapp::ParseScene(text, "damaged.json", error);
    if (document) {
      hostapp::FreeDocument(document);
    } else {
      ++refused;
      EXPECT_EQ(error.rfind("damaged.json: ", 0), 0u) << error;
    }
  }
  EXPECT_GT(refused, 300);
}

}  // namespace
