/*
 * Drives PluginMain, the plug-in's single entry point, by message number. Message 1 loads with the
 * host's service table and the plug-in's path, 2 starts and registers the export command, 3 ends a
 * load, 4 answers 2, and other numbers answer -1. PluginUseCount counts the loads, and the fixture
 * sends 3 until the count is 0 again, so each test begins unloaded and with no registrations.
 * Cases check which loads are refused, what the start registers, how two loads share one start,
 * and that a start with each allocation failed in turn still answers 0 or 1 and ends cleanly.
 */
#include "plugin/PluginMain.h"

#include <gtest/gtest.h>

#include <string>

#include "host/abi/CommandRecord.h"
#include "plugin/ExportCommand.h"
#include "plugin/RavelinDialog.h"
#include "platform/hostapp/Bitmaps.h"
#include "platform/hostapp/Dialogs.h"
#include "platform/hostapp/General.h"
#include "platform/hostapp/Memory.h"
#include "platform/hostapp/ServiceTable.h"
#include "platform/hostapp/Strings.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

// The command id the plug-in registers under; the registration and the open dialog are both looked
// up by it.
constexpr std::int32_t kPluginId = 1008095;

// The plug-in as if it lay in the source tree, beside res/.
const std::string kPluginPath = std::string(RAVELIN_SOURCE_DIR) + "/RavelinR2M.vbm";

// PluginMain takes the table as void*, and the const is dropped only to match that parameter.
void* Table(const HostServiceTable& table) { return const_cast<HostServiceTable*>(&table); }

class PluginEntryTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    hostapp::ClearRegistrations();
    // A plug-in left loaded by an earlier test would shift every count that follows, so the test
    // stops here if the count is not 0.
    ASSERT_EQ(PluginUseCount(), 0);
  }
  void TearDown() override {
    while (PluginUseCount() > 0) PluginMain(3, nullptr, nullptr, nullptr);
    hostapp::ClearRegistrations();
    HostFixture::TearDown();
  }
  std::int32_t Load(const char* path = kPluginPath.c_str()) {
    return PluginMain(1, Table(hostapp::ServiceTable()), nullptr, path);
  }
};

TEST_F(PluginEntryTest, MessageFourAnswersTwoAndUnknownMessagesMinusOne) {
  // Message 4 answers 2 whether or not the plug-in is loaded.
  EXPECT_EQ(PluginMain(4, nullptr, nullptr, nullptr), 2);
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(PluginMain(4, nullptr, nullptr, nullptr), 2);
  for (std::int32_t message : {0, 5, -1, 1000}) {
    EXPECT_EQ(PluginMain(message, nullptr, nullptr, nullptr), -1) << message;
  }
}

TEST_F(PluginEntryTest, RefusesOldHostsMissingAndOverlongPaths) {
  HostServiceTable old = hostapp::ServiceTable();
  // A table with version 7299 is refused while the host's own table is accepted, and a refused
  // load leaves the count at 0.
  old.version = 7299;
  EXPECT_EQ(PluginMain(1, &old, nullptr, kPluginPath.c_str()), -3);
  EXPECT_EQ(PluginUseCount(), 0);
  EXPECT_EQ(Load(nullptr), -3);
  EXPECT_EQ(PluginMain(1, nullptr, nullptr, kPluginPath.c_str()), -3);
  // A path of 1023 characters is the longest accepted, and 1024 is refused; the accepted path is
  // kept as given.
  const std::string longest(1023, 'a'), tooLong(1024, 'a');
  EXPECT_EQ(Load(tooLong.c_str()), -3);
  EXPECT_EQ(PluginUseCount(), 0);
  EXPECT_EQ(Load(longest.c_str()), 1);
  EXPECT_EQ(std::string(PluginPath()), longest);
}

TEST_F(PluginEntryTest, ALaterLoadOnlyCountsAndLooksAtNothing) {
  ASSERT_EQ(Load(), 1);
  int garbage = 0;
  // After the first load the table argument is not read, so even a pointer to an int is taken, and
  // the first path is kept.
  EXPECT_EQ(PluginMain(1, &garbage, nullptr, nullptr), 1);
  EXPECT_EQ(PluginUseCount(), 2);
  EXPECT_EQ(std::string(PluginPath()), kPluginPath);
}

TEST_F(PluginEntryTest, StartRegistersTheExportCommand) {
  ASSERT_EQ(Load(), 1);
  ASSERT_EQ(PluginMain(2, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(hostapp::Registrations().size(), 1u);
  const auto& r = hostapp::Registrations()[0];
  EXPECT_EQ(r.type, kHostCommandPluginType);
  EXPECT_EQ(r.id, kPluginId);
  EXPECT_EQ(r.name, "Ravelin SWF Export...");
  // Slots 0 to 3 hold the help text, a 32 x 32 icon, invoke and query state; slot 4 is not
  // checked, and slots 5 and 6 are empty.
  ASSERT_EQ(r.record.size(), 7u);
  EXPECT_EQ(hostapp::StringText(static_cast<HostStringData*>(r.record[0])),
            "Exports the animated scene as a SWF vector movie");
  const auto* icon = static_cast<const HostBitmapData*>(r.record[1]);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  EXPECT_EQ(r.record[5], nullptr);
  EXPECT_EQ(r.record[6], nullptr);

  const auto queryState = reinterpret_cast<HostCommandQueryState>(r.record[3]);
  const auto invoke = reinterpret_cast<HostCommandInvoke>(r.record[2]);
  EXPECT_EQ(queryState(), 0x40000000);
  // Invoking the registered command answers 1 and opens a dialog under the plug-in's id.
  EXPECT_EQ(invoke(), 1);
  EXPECT_NE(hostapp::OpenDialogOf(kPluginId), nullptr);
}

TEST_F(PluginEntryTest, TwoLoadsAndOneEndKeepThePluginStarted) {
  ASSERT_EQ(Load(), 1);
  ASSERT_EQ(PluginMain(2, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(Load(), 1);
  // With two loads, one end leaves the plug-in started: the dialog stays and the command still
  // invokes.
  EXPECT_EQ(PluginMain(3, nullptr, nullptr, nullptr), 1);
  EXPECT_NE(ExportDialog(), nullptr);
  EXPECT_EQ(ExportCommand::Invoke(), 1);
  EXPECT_EQ(PluginMain(3, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ExportDialog(), nullptr);
  EXPECT_EQ(hostapp::OpenDialogOf(kPluginId), nullptr);
  // After the last end the dialog is gone, and invoke answers 0.
  EXPECT_EQ(ExportCommand::Invoke(), 0);
  EXPECT_EQ(PluginMain(3, nullptr, nullptr, nullptr), 1);  // one end too many does nothing
  EXPECT_EQ(PluginUseCount(), 0);
}

TEST_F(PluginEntryTest, RestoreDialogMakesTheDialogWhenThereIsNone) {
  const std::int64_t baseline = hostapp::LiveAllocations();
  ASSERT_EQ(Load(), 1);
  // Before any start, invoke answers 0, and RestoreDialog answers 0 but still makes a dialog,
  // which the start then keeps.
  EXPECT_EQ(ExportCommand::Invoke(), 0);
  int layout = 0;
  EXPECT_EQ(ExportCommand::RestoreDialog(&layout), 0);  // resources not open: no layout
  ASSERT_NE(ExportDialog(), nullptr);
  RavelinDialog* restored = ExportDialog();
  ASSERT_EQ(PluginMain(2, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ExportDialog(), restored);  // the start keeps the dialog it finds
  EXPECT_EQ(ExportCommand::RestoreDialog(&layout), 1);
  EXPECT_TRUE(ExportDialog()->IsOpen());
  PluginMain(3, nullptr, nullptr, nullptr);
  // The end frees the dialog and everything it allocated, bringing the count back to its value
  // before the load.
  EXPECT_EQ(hostapp::LiveAllocations(), baseline);
}

TEST_F(PluginEntryTest, StartFailsWithoutResources) {
  // Loading only stores the path and answers 1; the missing resources are found at start, which
  // answers 0 and registers nothing.
  ASSERT_EQ(Load("/nonexistent/dir/RavelinR2M.vbm"), 1);
  EXPECT_EQ(PluginMain(2, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(hostapp::Registrations().empty());
  EXPECT_FALSE(Console().empty());
}

// Every allocation of the start in turn fails: the start answers 0 or 1, and the end gives
// everything back.
TEST_F(PluginEntryTest, AFailedAllocationDuringStartLosesNothing) {
  SweepAllocationFailures([&](AllocationStep& step) {
    hostapp::ClearRegistrations();
    ASSERT_EQ(Load(), 1);
    ClearConsole();
    step.Arm();
    const std::int32_t started = PluginMain(2, nullptr, nullptr, nullptr);
    step.Disarm();
    // A start that fails says why; the resources are the host's to explain, the rest ours.
    if (started == 0) {
      EXPECT_FALSE(Console().empty());
      EXPECT_NE(Console().back(), "resources: no plug-in directory given");
      // rfind(prefix, 0) == 0 tests for a prefix: a message from the resources is left alone, and
      // any other last message must begin "Ravelin: no memory to ".
      if (!Console().empty() && Console().back().rfind("resources: ", 0) != 0) {
        EXPECT_EQ(Console().back().rfind("Ravelin: no memory to ", 0), 0u) << Console().back();
      }
    }
    const bool failed = step.Failed();
    // The end must answer 1 after either outcome, because a failed start still leaves one load to
    // end.
    EXPECT_EQ(PluginMain(3, nullptr, nullptr, nullptr), 1);
    // A failure the start survives (an empty help text or name) still answers 1.
    if (!failed) {
      EXPECT_EQ(started, 1);
    } else {
      EXPECT_TRUE(started == 0 || started == 1);
    }
  });
}

}  // namespace
