/*
 * Supports tests that work in files: a per-test scratch directory under the system temporary
 * directory, whole-file reads and writes, and a listing of a directory's entry names.
 */
#include "tests/support/TestDirectory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

std::filesystem::path FreshTestDirectory(const std::string& prefix) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + "-" + std::to_string(::getpid());
  // Outside a running test the name has only the prefix and process id.
  if (test) name += std::string("-") + test->test_suite_name() + "-" + test->name();
  // Parameterised tests are named "Suite/Name/0": one directory, not a path of three.
  std::replace(name.begin(), name.end(), '/', '_');
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  // Clears whatever a run with the same name left, then makes the directory anew and empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> FileNamesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  std::error_code error;
  // The error_code overload makes an unreadable directory give no entries rather than throw.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    names.insert(entry.path().filename().string());
  return names;
}
