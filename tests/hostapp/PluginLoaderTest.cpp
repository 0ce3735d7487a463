/*
 * Drives the built plug-in through PluginLoader: it opens the library, exchanges messages, Loads
 * it with a service table and Ends it, checking the numeric answer at each step. It also checks
 * what failed opens report, and that the host executable exits non-zero and names the path when
 * its plug-in is missing.
 */
#include "platform/hostapp/PluginLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/hostapp/ServiceTable.h"
#include "tests/support/RunCommand.h"

namespace {

TEST(PluginLoader, LoadsTheBuiltPluginAndSpeaksItsProtocol) {
  hostapp::PluginLoader plugin;
  ASSERT_TRUE(plugin.Open(RAVELIN_PLUGIN_PATH)) << plugin.Error();
  // Message 4 answers 2 both before and after Load, and an unrecognised 99 answers -1.
  EXPECT_EQ(plugin.Send(4), 2);
  EXPECT_EQ(plugin.Load(hostapp::ServiceTable()), 1);
  EXPECT_EQ(plugin.Send(4), 2);
  EXPECT_EQ(plugin.Send(99), -1);
  EXPECT_EQ(plugin.End(), 1);
}

TEST(PluginLoader, AnOlderHostIsRefused) {
  HostServiceTable old = hostapp::ServiceTable();
  // Only the version differs from the current table, so the -3 below comes from that field alone.
  old.version = 7299;
  hostapp::PluginLoader plugin;
  ASSERT_TRUE(plugin.Open(RAVELIN_PLUGIN_PATH)) << plugin.Error();
  EXPECT_EQ(plugin.Load(old), -3);
  // The refused load counts for nothing: the next load is checked again.
  EXPECT_EQ(plugin.Load(old), -3);
  EXPECT_EQ(plugin.Load(hostapp::ServiceTable()), 1);
  EXPECT_EQ(plugin.End(), 1);
}

TEST(PluginLoader, AMissingOrForeignLibraryIsReported) {
  hostapp::PluginLoader plugin;
  EXPECT_FALSE(plugin.Open("/nonexistent/RavelinR2M.vbm"));
  EXPECT_EQ(plugin.Error(), "no such file");
  EXPECT_FALSE(plugin.Open(RAVELIN_SOURCE_DIR "/README.md"));
  EXPECT_FALSE(plugin.Error().empty());
  // Neither of the failed Opens above leaves the loader open.
  EXPECT_FALSE(plugin.IsOpen());
}

TEST(RavelinExecutable, ReportsAMissingPluginWithANonZeroStatus) {
  const CommandResult run = RunCommand(std::string(RAVELIN_HOST_EXE) + " --plugin /nonexistent/x.vbm");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("/nonexistent/x.vbm"), std::string::npos) << run.output;
}

}  // namespace
