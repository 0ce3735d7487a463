/*
 * Drives the plug-in dialog base class against the simulated host app. A probe subclass records
 * each hook the host calls, and the tests check that recorded order alongside what the host
 * reports about the window. Each fixture run sets up the host, loads resources from the source
 * tree, and frees them before the host is torn down. Opening goes through ShowWindow, which calls
 * BuildLayout and then FillGadgets. User actions come in through hostapp helpers and reach the
 * probe as OnCommand calls. The last test has no fixture and clears the service table, so every
 * dialog call it makes must answer false.
 */
#include "host/GeDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostFilename.h"
#include "host/HostResource.h"
#include "host/HostServices.h"
#include "host/abi/DialogServices.h"
#include "platform/hostapp/Dialogs.h"
#include "tests/support/HostFixture.h"

namespace {

// Plug-in id under which the host tracks the open dialog; OpenDialogOf looks the window up by this
// id.
constexpr std::int32_t kPluginId = 4242;

// A dialog over layout 10001 that notes every call the host makes.
class ProbeDialog : public GeDialog {
 public:
  // Hook calls in the order the host made them. Tests compare the whole vector, so an extra or
  // reordered hook fails them.
  std::vector<std::string> calls;
  // Layout resource id that BuildLayout loads; a test sets an id with no resource to make the
  // build fail.
  std::int32_t layout = 10001;
  // Answer given by RefusesClose; the closing test toggles it between user closes.
  bool refuseClose = false;

  // Logs before doing anything, so a failed build still shows up as "build". The base build runs
  // first, and the && skips the resource load when that fails.
  bool BuildLayout() override {
    calls.push_back("build");
    return GeDialog::BuildLayout() && LoadLayoutResource(layout);
  }
  bool FillGadgets() override {
    calls.push_back("fill");
    // Gadget 10010 gets 7 within -100..100, step 1; the first test reads the 7 back to show that
    // fill ran after build.
    return SetGadgetInt(10010, 7, -100, 100, 1);
  }
  bool OnHostEvent(std::int32_t id, std::intptr_t a, std::intptr_t b) override {
    // Records the event id and both arguments as decimals, then returns whatever the base handler
    // answers.
    calls.push_back("event " + std::to_string(id) + " " + std::to_string(a) + " " +
                    std::to_string(b));
    return GeDialog::OnHostEvent(id, a, b);
  }
  bool OnCommand(std::int32_t gadget) override {
    calls.push_back("command " + std::to_string(gadget));
    // Accepts every command; the tests only look at the log.
    return true;
  }
  bool RefusesClose() override { return refuseClose; }
};

class GeDialogTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Loads resources from the source tree so that layout 10001 and its strings exist; the assert
    // stops a test that could only fail on a missing layout.
    ASSERT_TRUE(HostResource::Init(HostFilename(RAVELIN_SOURCE_DIR)));
  }
  void TearDown() override {
    // Freed before the host fixture tears down, in the reverse order of SetUp.
    HostResource::Free();
    HostFixture::TearDown();
  }
  // Shows at -1,-1 and returns the host's window handle for the hostapp query helpers. A failed
  // show only marks the test failed, so the returned handle may be null.
  HostDialogData* Open(ProbeDialog& dialog) {
    EXPECT_TRUE(dialog.ShowWindow(kPluginId, -1, -1));
    return dialog.Handle();
  }
};

TEST_F(GeDialogTest, ShowBuildsTheLayoutThenFillsTheGadgetsOnce) {
  ProbeDialog dialog;
  HostDialogData* window = Open(dialog);
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_EQ(hostapp::OpenDialogOf(kPluginId), window);
  EXPECT_EQ(hostapp::DialogTitle(window), "Ravelin SWF Export");
  std::int32_t value = 0;
  EXPECT_TRUE(dialog.GetGadgetInt(10010, value));
  EXPECT_EQ(value, 7);
  // The layout supplies the title and buttons 1 and 2; the log stays at two entries because this
  // second show builds and fills nothing.
  EXPECT_TRUE(dialog.ShowWindow(kPluginId, -1, -1));  // already open: nothing is rebuilt
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"build", "fill"}));
  EXPECT_EQ(hostapp::DialogButtons(window), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(GeDialogTest, AMissingLayoutKeepsTheWindowClosed) {
  ProbeDialog dialog;
  // Layout 10999 has no resource, so LoadLayoutResource fails inside BuildLayout and FillGadgets
  // is never reached.
  dialog.layout = 10999;
  EXPECT_FALSE(dialog.ShowWindow(kPluginId, -1, -1));
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(dialog.calls, std::vector<std::string>{"build"});
  EXPECT_EQ(hostapp::OpenDialogOf(kPluginId), nullptr);
}

TEST_F(GeDialogTest, ValuesGoInAndComeOutByKind) {
  ProbeDialog dialog;
  HostDialogData* window = Open(dialog);

  ASSERT_TRUE(dialog.SetGadgetInt(10035, 10043, 0, 0, 0));  // a choice holds its entry's id
  ASSERT_TRUE(dialog.SetGadgetText(10051, HostString("/tmp/a.swf")));
  ASSERT_TRUE(dialog.SetGadgetBool(10055, true));
  // The angle and fraction setters take min, max and step as well. The values come back exactly as
  // set, and the host records a degree or percent display format for them.
  ASSERT_TRUE(dialog.SetGadgetAngle(10057, 1.5, -1e18, 1e18, 0.01745));
  ASSERT_TRUE(dialog.SetGadgetFraction(10060, 0.25, 0.0, 1.0, 0.01));
  // Colour is set and read as a vector plus a separate brightness.
  ASSERT_TRUE(dialog.SetGadgetColour(10054, FVector(1.0f, 0.5f, 0.0f), 0.75f, 1.0f));

  std::int32_t style = 0;
  HostString text;
  bool check = false;
  double angle = 0.0, fraction = 0.0;
  FVector colour;
  float brightness = 0.0f;
  EXPECT_TRUE(dialog.GetGadgetInt(10035, style));
  EXPECT_EQ(style, 10043);
  EXPECT_TRUE(dialog.GetGadgetText(10051, text));
  EXPECT_STREQ(text.CText(), "/tmp/a.swf");
  EXPECT_TRUE(dialog.GetGadgetBool(10055, check));
  EXPECT_TRUE(check);
  EXPECT_TRUE(dialog.GetGadgetAngle(10057, angle));
  EXPECT_EQ(angle, 1.5);
  EXPECT_TRUE(dialog.GetGadgetFraction(10060, fraction));
  EXPECT_EQ(fraction, 0.25);
  EXPECT_TRUE(dialog.GetGadgetColour(10054, colour, brightness));
  EXPECT_EQ(colour.y, 0.5f);
  EXPECT_EQ(brightness, 0.75f);
  EXPECT_EQ(hostapp::FindGadget(window, 10057)->realFormat, kHostRealDegrees);
  EXPECT_EQ(hostapp::FindGadget(window, 10060)->realFormat, kHostRealPercent);
}

TEST_F(GeDialogTest, AGadgetOfAnotherKindOrNoneRefusesAndLeavesOutputsAlone) {
  ProbeDialog dialog;
  Open(dialog);
  // Outputs start with sentinel values, so a refused get that wrote anyway would be caught.
  std::int32_t value = 123;
  bool check = true;
  HostString text("kept");
  EXPECT_FALSE(dialog.SetGadgetInt(10055, 1, 0, 1, 1));  // a check box
  EXPECT_FALSE(dialog.GetGadgetInt(10051, value));       // a text
  EXPECT_FALSE(dialog.GetGadgetInt(55555, value));       // none
  EXPECT_FALSE(dialog.GetGadgetBool(10010, check));
  EXPECT_FALSE(dialog.GetGadgetText(10010, text));
  EXPECT_EQ(value, 123);
  EXPECT_TRUE(check);
  EXPECT_STREQ(text.CText(), "kept");
}

TEST_F(GeDialogTest, UserChangesReachThePluginAsCommands) {
  ProbeDialog dialog;
  HostDialogData* window = Open(dialog);
  std::string why;
  // Each hostapp user action fills why with the host's refusal reason, which is streamed into the
  // failure message.
  EXPECT_TRUE(hostapp::UserSetInt(window, 10012, 640, &why)) << why;
  EXPECT_TRUE(hostapp::UserChoose(window, 10014, 10028, &why)) << why;
  EXPECT_TRUE(hostapp::UserPress(window, 1, &why)) << why;
  // Each accepted user action gives one command carrying the gadget id, in the order performed;
  // the button press arrives as command 1.
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"build", "fill", "command 10012",
                                                     "command 10014", "command 1"}));
  std::int32_t width = 0;
  // The user's value stays in the gadget and reads back from the plug-in side.
  EXPECT_TRUE(dialog.GetGadgetInt(10012, width));
  EXPECT_EQ(width, 640);
}

TEST_F(GeDialogTest, TheUserCannotUseWhatIsDisabledMissingOrOfAnotherKind) {
  ProbeDialog dialog;
  HostDialogData* window = Open(dialog);
  // Pairs a user action with the exact reason text the host must give when it refuses.
  struct Case {
    bool (*act)(HostDialogData*, std::string*);
    const char* why;
  };
  ASSERT_TRUE(dialog.EnableGadget(10002, false));  // the group around every setting
  // Covers a gadget disabled only through its enclosing group, an unknown id, and a gadget of the
  // wrong kind.
  const Case cases[] = {
      {[](HostDialogData* w, std::string* y) { return hostapp::UserSetInt(w, 10012, 1, y); },
       "gadget 10012 (Width) is disabled"},
      {[](HostDialogData* w, std::string* y) { return hostapp::UserSetInt(w, 777, 1, y); },
       "the dialog has no gadget 777"},
      {[](HostDialogData* w, std::string* y) { return hostapp::UserSetCheck(w, 10051, true, y); },
       "gadget 10051 (Output file) is a text gadget"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(c.act(window, &why));
    EXPECT_EQ(why, c.why);
  }
  ASSERT_TRUE(dialog.EnableGadget(10002, true));
  std::string why;
  // With the group enabled again, the choice still refuses an entry id that the Render style list
  // does not hold.
  EXPECT_FALSE(hostapp::UserChoose(window, 10035, 10038, &why));
  EXPECT_EQ(why, "Render style has no entry 10038");
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"build", "fill"}));  // no command got through
  EXPECT_TRUE(hostapp::UserPress(window, 2));  // the buttons sit outside the disabled group
}

TEST_F(GeDialogTest, ButtonGroupsReplaceTheButtonsOfTheClearedGroup) {
  ProbeDialog dialog;
  HostDialogData* window = Open(dialog);
  // Clearing group 10003 removes its buttons, so the host lists none.
  ASSERT_TRUE(dialog.ClearGroup(10003));
  EXPECT_TRUE(hostapp::DialogButtons(window).empty());
  ASSERT_TRUE(dialog.AddButtonGroup(kHostButtonsCancel));
  // Asks the host to lay out group 10003 again; the host logs this as "layout 10003".
  ASSERT_TRUE(dialog.LayoutChanged(10003));
  EXPECT_EQ(hostapp::DialogButtons(window), std::vector<std::int32_t>{2});
  // Only Cancel (id 2) exists now, so a press on 1 is refused.
  EXPECT_FALSE(hostapp::UserPress(window, 1));
  EXPECT_FALSE(dialog.AddButtonGroup(kHostButtonsOkCancel));  // would give a second Cancel
  ASSERT_TRUE(dialog.ClearGroup(10003));
  ASSERT_TRUE(dialog.AddButtonGroup(kHostButtonsOkCancel));
  EXPECT_EQ(hostapp::DialogButtons(window), (std::vector<std::int32_t>{1, 2}));
  EXPECT_FALSE(dialog.ClearGroup(10010));  // not a group
  // Passes operation 26 through to gadget 10005; the host logs it as "operation 10005 26".
  EXPECT_TRUE(dialog.GadgetOp26(10005));
  // The host's log of layout calls in order. The refused AddButtonGroup and ClearGroup(10010)
  // calls leave no entry.
  EXPECT_EQ(hostapp::DialogLog(window),
            (std::vector<std::string>{"clear 10003", "buttons 2", "layout 10003", "clear 10003",
                                      "buttons 3", "operation 10005 26"}));
}

TEST_F(GeDialogTest, ClosingAsksThePluginOnlyWhenTheUserCloses) {
  ProbeDialog dialog;
  HostDialogData* window = Open(dialog);
  dialog.refuseClose = true;
  // A user close asks RefusesClose; a true answer keeps the window open and makes the close report
  // false.
  EXPECT_FALSE(hostapp::UserClose(window));
  EXPECT_TRUE(dialog.IsOpen());
  dialog.refuseClose = false;
  EXPECT_TRUE(hostapp::UserClose(window));
  EXPECT_FALSE(dialog.IsOpen());
  // The dialog can be shown again after a user close.
  Open(dialog);
  dialog.refuseClose = true;
  EXPECT_TRUE(dialog.CloseWindow());  // the plug-in's own close is not asked
  EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(GeDialogTest, RestoreOpensTheWindowAgain) {
  ProbeDialog dialog;
  int layoutData = 0;
  // Restoring with layout data opens the window through the same build-then-fill path as
  // ShowWindow.
  EXPECT_TRUE(dialog.RestoreForPlugin(kPluginId, &layoutData));
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"build", "fill"}));
}

TEST_F(GeDialogTest, SpecialEventsReachOnlyOpenDialogs) {
  ProbeDialog open, closed;
  Open(open);
  // The host delivers the event to its open dialogs. The second dialog was never shown, so its log
  // stays empty.
  hostapp::DeliverHostEvent(hostapp::SpecialEvent{1008095, 1, 2});
  EXPECT_EQ(open.calls.back(), "event 1008095 1 2");
  EXPECT_TRUE(closed.calls.empty());
}

TEST(GeDialogWithoutHost, DoesNothingAndAnswersFalse) {
  // This test has no fixture, and the service table is reset so no host services exist. Every
  // dialog call must fail without reaching any hook.
  HostResetServiceTable();
  ProbeDialog dialog;
  EXPECT_EQ(dialog.Handle(), nullptr);
  EXPECT_FALSE(dialog.ShowWindow(kPluginId, -1, -1));
  std::int32_t value = 5;
  EXPECT_FALSE(dialog.GetGadgetInt(10010, value));
  // The output keeps its 5 because a failed get leaves it alone.
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(dialog.calls.empty());
}

}  // namespace
