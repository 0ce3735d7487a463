// The set-up a new user meets: a configure step that names the package to install when one is
// missing, the CI script stored runnable, and the scripts that keep a build's and a test run's
// output readable in a terminal of 100 columns.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = RAVELIN_SOURCE_DIR;

class BuildSetup : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestDirectory("ravelin-setup"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// A plain configure without one of the packages the build needs stops there, naming the Debian
// package, instead of configuring and failing at compile time on a missing header.
TEST_F(BuildSetup, AConfigureWithoutARequiredPackageNamesThePackage) {
  struct Case {
    const char* hide;  // cmake arguments that make the package look absent
    const char* package;
  };
  const Case cases[] = {
      {"-DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON", "nlohmann-json3-dev"},
      {"-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "libgtest-dev"},
      {"-DCMAKE_FIND_ROOT_PATH=/nonexistent -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY", "libgmock-dev"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "b");
    const auto run = RunCommand("cmake -S '" + kSource.string() + "' -B '" + (dir / "b").string() + "' " + c.hide);
    EXPECT_NE(run.status, 0) << c.hide << "\n" << run.output;
    EXPECT_TRUE(Says(run, "was not found: install the")) << c.hide;
    EXPECT_TRUE(Says(run, std::string("install ") + c.package)) << c.hide;
    EXPECT_FALSE(fs::exists(dir / "b" / "Makefile")) << c.hide;
  }
}

TEST_F(BuildSetup, TheCiScriptIsStoredRunnable) {
  struct stat info;
  ASSERT_EQ(stat((kSource / ".ci" / "run").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
}

// Every line printed, and the longest.
std::size_t LongestLine(const std::string& text) {
  std::size_t longest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
  return longest;
}

// ctest pads every name with dots to the longest one; the report keeps a passed test to a count
// and gives a test that did not pass its whole name and its output.
TEST_F(BuildSetup, TheTestReportIsReadableInAHundredColumns) {
  const std::string dots(300, '.');
  const std::string ctest =
      "Test project /somewhere/build\n"
      "        Start   1: Suite.Passes\n"
      "        Start   2: Cases/Suite.Fails/Big  # GetParam() = Big\n"
      "  1/3 Test   #1: Suite.Passes " + dots + "   Passed    0.12 sec\n"
      "  2/3 Test   #2: Cases/Suite.Fails/Big  # GetParam() = Big " + dots + "***Failed    0.50 sec\n"
      "tests/x.cpp:12: Failure\nExpected equality of these values\n"
      "  3/3 Test   #3: Suite.Crashes " + dots + "***Exception: SegFault  0.01 sec\n"
      "\n33% tests passed, 2 tests failed out of 3\n";
  WriteFileBytes(dir / "ctest.txt", ctest);
  for (const char* mode : {"", " --terminal"}) {
    const auto run = RunCommand("(cat '" + (dir / "ctest.txt").string() + "' | '" +
                                (kSource / "scripts" / "test-report").string() + "'" + mode + ")");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_LE(LongestLine(run.output), 100u) << run.output;
    EXPECT_TRUE(Says(run, "NOT PASSED (Failed, 0.50 sec): Cases/Suite.Fails/Big  # GetParam() = Big\n"
                          "tests/x.cpp:12: Failure\nExpected equality of these values\n"));
    EXPECT_TRUE(Says(run, "NOT PASSED (Exception: SegFault, 0.01 sec): Suite.Crashes\n"));
    EXPECT_TRUE(Says(run, "\n33% tests passed, 2 tests failed out of 3\n"));
    EXPECT_EQ(run.output.find("Start"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Suite.Passes"), std::string::npos) << run.output;
  }
}

// The build's output goes whole into its log; what is shown is its progress.
TEST_F(BuildSetup, TheBuildShowsItsProgressAndKeepsTheWholeLog) {
  std::string build;
  for (int percent = 0; percent <= 100; percent += 5) {
    build += "[" + std::string(percent < 10 ? "  " : percent < 100 ? " " : "") + std::to_string(percent) +
             "%] Building CXX object CMakeFiles/x.dir/file" + std::to_string(percent) + ".cpp.o\n";
  }
  build += "warning: a line without a percentage\n";
  WriteFileBytes(dir / "build.txt", build);
  const auto run = RunCommand("(cat '" + (dir / "build.txt").string() + "' | '" +
                              (kSource / "scripts" / "build-progress").string() + "' '" + (dir / "build.log").string() + "')");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir / "build.log"), build);
  EXPECT_EQ(run.output,
            "dev: building 0%\ndev: building 10%\ndev: building 20%\ndev: building 30%\ndev: building 40%\n"
            "dev: building 50%\ndev: building 60%\ndev: building 70%\ndev: building 80%\ndev: building 90%\n"
            "dev: building 100%\n");
}

}  // namespace
