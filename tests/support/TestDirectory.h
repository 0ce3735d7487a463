#pragma once
#include <filesystem>
#include <set>
#include <string>

// A new, empty directory for the running test in the system's temporary directory, named after
// `prefix`, the process and the test, so that the test processes ctest runs side by side never
// share one. Whatever an earlier run left under that name is removed first; the fixture removes
// the directory again in its TearDown.
std::filesystem::path FreshTestDirectory(const std::string& prefix);

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// Makes the file hold exactly these bytes.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The names of the entries directly in the directory; none when it cannot be read.
std::set<std::string> FileNamesIn(const std::filesystem::path& dir);
