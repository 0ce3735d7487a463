#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/DialogServices.h"
#include "platform/hostapp/DialogLayout.h"
#include "platform/hostapp/Events.h"

// The dialog family: headless dialogs. A dialog's gadgets come from a layout resource; the
// plug-in sets and reads their values, and the user (a test or the command line) changes them
// through the User* functions below, which call the plug-in back as a window system would.
// Everything here runs on the main thread.
namespace hostapp {

// The ids of the buttons a button group holds.
constexpr std::int32_t kOkButton = 1;
constexpr std::int32_t kCancelButton = 2;

struct Gadget {
  GadgetKind kind = GadgetKind::Group;
  std::int32_t id = 0;
  std::string label;
  std::int32_t group = 0;
  std::vector<LayoutEntry> entries;
  bool enabled = true;
  // The value, by kind: int and choice in intValue, check in boolValue, text in text, angle and
  // percent in realValue (held in radians or as 0..1), colour in rgb and brightness.
  std::int32_t intValue = 0, intMin = 0, intMax = 0, intStep = 0;
  double realValue = 0.0, realMin = 0.0, realMax = 0.0, realStep = 0.0;
  std::int32_t realFormat = kHostRealPlain;
  bool boolValue = false;
  std::string text;
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  float brightness = 0.0f, maxBrightness = 1.0f;
};

const HostDialogServices* DialogFamily();

// The dialogs whose windows are open, in the order they were opened.
std::vector<HostDialogData*> OpenDialogs();
// The open dialog of a plug-in id; null when none is open.
HostDialogData* OpenDialogOf(std::int32_t pluginId);

bool DialogIsOpen(const HostDialogData* dialog);
std::string DialogTitle(const HostDialogData* dialog);
const std::vector<Gadget>* DialogGadgets(const HostDialogData* dialog);
const Gadget* FindGadget(const HostDialogData* dialog, std::int32_t id);
// True when the gadget and every group around it are enabled.
bool GadgetUsable(const HostDialogData* dialog, std::int32_t id);
// The ids of the buttons present, in order (OK 1, Cancel 2).
std::vector<std::int32_t> DialogButtons(const HostDialogData* dialog);
// What the plug-in asked of the window besides values: "clear G", "buttons K", "layout G",
// "operation G N", in order.
std::vector<std::string> DialogLog(const HostDialogData* dialog);

// The user's actions. Each refuses (false, `why` set when given) a missing gadget, one of
// another kind, one that is not usable, or a choice entry the gadget does not offer; otherwise
// it sets the value as given (the host does not bound what the user types), then tells the
// plug-in with a command for the gadget.
bool UserSetInt(HostDialogData* dialog, std::int32_t id, std::int32_t value, std::string* why = nullptr);
bool UserChoose(HostDialogData* dialog, std::int32_t id, std::int32_t entry, std::string* why = nullptr);
bool UserSetCheck(HostDialogData* dialog, std::int32_t id, bool value, std::string* why = nullptr);
bool UserSetText(HostDialogData* dialog, std::int32_t id, const std::string& text,
                 std::string* why = nullptr);
// Angle gadgets take radians, percent gadgets 0..1.
bool UserSetReal(HostDialogData* dialog, std::int32_t id, double value, std::string* why = nullptr);
bool UserSetColour(HostDialogData* dialog, std::int32_t id, float r, float g, float b,
                   float brightness, std::string* why = nullptr);
bool UserPress(HostDialogData* dialog, std::int32_t id, std::string* why = nullptr);
// The user closes the window; false when the plug-in refuses.
bool UserClose(HostDialogData* dialog);

// Hands a special event to every open dialog's host-event handler.
void DeliverHostEvent(const SpecialEvent& event);

}  // namespace hostapp
