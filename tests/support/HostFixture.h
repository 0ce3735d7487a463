#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A test with the host application behind the plug-in: the plug-in's table copy points at the
// host's families, faults are off, the status bar draws nothing and the console is captured.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Console lines printed since SetUp (or the last ClearConsole).
  std::vector<std::string> Console() const;
  void ClearConsole();
};
