#pragma once
#include <filesystem>
#include <string>

// A new, empty directory for the running test in the system's temporary directory, named after
// `prefix`, the process and the test, so that the test processes ctest runs side by side never
// share one. Whatever an earlier run left under that name is removed first; the fixture removes
// the directory again in its TearDown.
std::filesystem::path FreshTestDirectory(const std::string& prefix);
