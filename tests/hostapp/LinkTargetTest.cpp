#include "platform/hostapp/LinkTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

class LinkTargetTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = FreshTestDirectory("ravelin-links"); }
  void TearDown() override { fs::remove_all(dir_); }

  // L1 names L0, L2 names L1, ... up to L`count`; answers the path of the last.
  std::string Chain(int count) {
    for (int i = 1; i <= count; ++i) {
      fs::create_symlink("L" + std::to_string(i - 1), dir_ / ("L" + std::to_string(i)));
    }
    return (dir_ / ("L" + std::to_string(count))).string();
  }

  fs::path dir_;
};

// The walk follows as many links as the system does when it opens a path (40), and no more.
TEST_F(LinkTargetTest, FollowsAsManyLinksAsTheSystem) {
  struct Case {
    int links;
    bool followed;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{40, true}, Case{41, false}}) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string path = Chain(c.links);
    std::string reason;
    EXPECT_EQ(hostapp::FollowLinks(path, reason), c.followed) << c.links << " links: " << reason;
    if (c.followed) {
      EXPECT_EQ(path, (dir_ / "L0").string()) << c.links << " links";
    } else {
      EXPECT_NE(reason.find("Too many levels of symbolic links"), std::string::npos) << reason;
    }
  }
}

// A relative link is read from the link's own directory; the file at the end need not exist.
TEST_F(LinkTargetTest, ARelativeLinkIsReadFromItsOwnDirectory) {
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("../real/new.swf", dir_ / "sub" / "movie.swf");
  std::string path = (dir_ / "sub" / "movie.swf").string();
  std::string reason;
  ASSERT_TRUE(hostapp::FollowLinks(path, reason)) << reason;
  EXPECT_EQ(path, (dir_ / "sub" / "../real/new.swf").string());
}

}  // namespace
