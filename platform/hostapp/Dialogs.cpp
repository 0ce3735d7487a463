/*
 * Models plugin dialogs without any window: a dialog is a flat list of gadgets whose `group` ids
 * form a tree, plus the callbacks and user pointer the plugin gave when allocating it. ShowService
 * rebuilds a dialog by clearing it and calling BuildLayout, which fills the gadgets through the
 * service table, then FillGadgets; a failed build leaves it closed. The User* functions act as a
 * person would: they check that the dialog is open, the gadget exists, has the right kind and is
 * enabled along its whole group chain, then store the value and call OnCommand. A global list of
 * live dialogs and an opening counter let OpenDialogs, OpenDialogOf and DeliverHostEvent find the
 * open windows in the order they were opened.
 */
#include "platform/hostapp/Dialogs.h"

#include <algorithm>
#include <cmath>

#include "platform/hostapp/Console.h"
#include "platform/hostapp/Resources.h"
#include "platform/hostapp/Strings.h"

struct HostDialogData {
  HostDialogCallbacks callbacks{};
  void* user = nullptr;
  bool open = false;
  // Taken from g_openings on each successful show; larger means opened later.
  std::int64_t openedAs = 0;  // orders the open dialogs
  std::int32_t pluginId = 0;
  std::string title;
  std::vector<hostapp::Gadget> gadgets;
  // Set by ClearGroupService, used by AddButtonGroupService; 0 puts buttons at the top level.
  std::int32_t buttonTarget = 0;  // the group the next button group goes into
  // Records clear, buttons, layout and operation requests as text for inspection; emptied on each
  // show.
  std::vector<std::string> log;
};

namespace hostapp {
namespace {

// Holds every dialog from allocation to free, open or not.
std::vector<HostDialogData*> g_dialogs;  // every dialog alive
// Only grows, so openedAs values are distinct and ordered by time.
std::int64_t g_openings = 0;

// Linear search returning the first gadget with the id.
Gadget* Find(HostDialogData* dialog, std::int32_t id) {
  if (!dialog) return nullptr;
  for (auto& gadget : dialog->gadgets) {
    if (gadget.id == id) return &gadget;
  }
  return nullptr;
}

// Casts away const only to share the search; nothing is modified.
const Gadget* Find(const HostDialogData* dialog, std::int32_t id) {
  return Find(const_cast<HostDialogData*>(dialog), id);
}

// A gadget of an unlisted kind counts as absent, so setting an int on a Check gadget fails with 0.
Gadget* FindOfKind(HostDialogData* dialog, std::int32_t id, std::initializer_list<GadgetKind> kinds) {
  Gadget* gadget = Find(dialog, id);
  if (!gadget) return nullptr;
  return std::find(kinds.begin(), kinds.end(), gadget->kind) != kinds.end() ? gadget : nullptr;
}

const Gadget* FindOfKind(const HostDialogData* dialog, std::int32_t id,
                         std::initializer_list<GadgetKind> kinds) {
  return FindOfKind(const_cast<HostDialogData*>(dialog), id, kinds);
}

bool IsGroup(GadgetKind kind) { return kind == GadgetKind::Group || kind == GadgetKind::Buttons; }

// True when `gadget` sits somewhere inside `group`.
bool IsInside(const HostDialogData* dialog, const Gadget& gadget, std::int32_t group) {
  std::int32_t around = gadget.group;
  for (std::size_t depth = 0; around != 0 && depth <= dialog->gadgets.size(); ++depth) {
    if (around == group) return true;
    const Gadget* parent = Find(dialog, around);
    around = parent ? parent->group : 0;
  }
  return false;
}

// Appends Cancel always and OK first only for OK/Cancel, both inside `group`.
void AddButtons(HostDialogData* dialog, std::int32_t group, std::int32_t kind) {
  auto button = [&](std::int32_t id, const char* label) {
    Gadget gadget;
    gadget.kind = GadgetKind::Button;
    gadget.id = id;
    gadget.label = label;
    gadget.group = group;
    dialog->gadgets.push_back(std::move(gadget));
  };
  if (kind == kHostButtonsOkCancel) button(kOkButton, "OK");
  button(kCancelButton, "Cancel");
}

// Drops all gadgets and their values; the title and log stay until the next show.
void CloseWindow(HostDialogData* dialog) {
  dialog->open = false;
  dialog->gadgets.clear();
  dialog->buttonTarget = 0;
}

// With null callbacks every callback stays empty, so a later show fails for lack of BuildLayout.
HostDialogData* AllocService(const HostDialogCallbacks* callbacks, void* user) {
  auto* dialog = new HostDialogData;
  if (callbacks) dialog->callbacks = *callbacks;
  dialog->user = user;
  g_dialogs.push_back(dialog);
  return dialog;
}

// Leaves the registry before deletion, so OpenDialogs and DeliverHostEvent never see the freed
// pointer.
void FreeService(HostDialogData* dialog) {
  if (!dialog) return;
  g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), dialog), g_dialogs.end());
  delete dialog;
}

// Checks every layout id against the present gadgets before adding any, so a clash leaves the
// dialog unchanged. The layout's title replaces the dialog's, and each Buttons group gets OK and
// Cancel appended right after it.
int LoadLayoutService(HostDialogData* dialog, const HostResourceData* set, std::int32_t id) {
  const DialogLayout* layout = FindDialogLayout(set, id);
  if (!dialog || !layout) return 0;
  for (const auto& item : layout->gadgets) {
    if (Find(dialog, item.id)) {
      ConsolePrint(("dialog " + std::to_string(id) + ": gadget " + std::to_string(item.id) +
                    " is there already")
                       .c_str());
      return 0;
    }
  }
  dialog->title = layout->title;
  for (const auto& item : layout->gadgets) {
    Gadget gadget;
    gadget.kind = item.kind;
    gadget.id = item.id;
    gadget.label = item.label;
    gadget.group = item.group;
    gadget.entries = item.entries;
    const bool buttons = item.kind == GadgetKind::Buttons;
    dialog->gadgets.push_back(std::move(gadget));
    if (buttons) AddButtons(dialog, item.id, kHostButtonsOkCancel);
  }
  return 1;
}

// Choice gadgets share the int fields; the value is stored as given, with the range and step kept
// beside it.
int SetIntService(HostDialogData* dialog, std::int32_t id, std::int32_t value, std::int32_t min,
                  std::int32_t max, std::int32_t step) {
  Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Int, GadgetKind::Choice});
  if (!gadget) return 0;
  gadget->intValue = value;
  gadget->intMin = min;
  gadget->intMax = max;
  gadget->intStep = step;
  return 1;
}

int GetIntService(const HostDialogData* dialog, std::int32_t id, std::int32_t* value) {
  const Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Int, GadgetKind::Choice});
  if (!gadget || !value) return 0;
  *value = gadget->intValue;
  return 1;
}

int SetRealService(HostDialogData* dialog, std::int32_t id, double value, double min, double max,
                   double step, std::int32_t format) {
  Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Angle, GadgetKind::Percent});
  if (!gadget) return 0;
  gadget->realValue = value;
  gadget->realMin = min;
  gadget->realMax = max;
  gadget->realStep = step;
  gadget->realFormat = format;
  return 1;
}

int GetRealService(const HostDialogData* dialog, std::int32_t id, double* value) {
  const Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Angle, GadgetKind::Percent});
  if (!gadget || !value) return 0;
  *value = gadget->realValue;
  return 1;
}

int SetBoolService(HostDialogData* dialog, std::int32_t id, int value) {
  Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Check});
  if (!gadget) return 0;
  gadget->boolValue = value != 0;
  return 1;
}

int GetBoolService(const HostDialogData* dialog, std::int32_t id, int* value) {
  const Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Check});
  if (!gadget || !value) return 0;
  *value = gadget->boolValue ? 1 : 0;
  return 1;
}

int SetTextService(HostDialogData* dialog, std::int32_t id, const HostStringData* text) {
  Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Text});
  if (!gadget) return 0;
  gadget->text = StringText(text);
  return 1;
}

int GetTextService(const HostDialogData* dialog, std::int32_t id, HostStringData* into) {
  const Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Text});
  if (!gadget || !into) return 0;
  return SetStringText(into, gadget->text) ? 1 : 0;
}

// `rgb` must point to three floats.
int SetColourService(HostDialogData* dialog, std::int32_t id, const float* rgb, float brightness,
                     float maxBrightness) {
  Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Colour});
  if (!gadget || !rgb) return 0;
  std::copy(rgb, rgb + 3, gadget->rgb);
  gadget->brightness = brightness;
  gadget->maxBrightness = maxBrightness;
  return 1;
}

int GetColourService(const HostDialogData* dialog, std::int32_t id, float* rgb, float* brightness) {
  const Gadget* gadget = FindOfKind(dialog, id, {GadgetKind::Colour});
  if (!gadget || !rgb || !brightness) return 0;
  std::copy(gadget->rgb, gadget->rgb + 3, rgb);
  *brightness = gadget->brightness;
  return 1;
}

// Works on a gadget of any kind, including groups, whose state governs everything inside them
// through GadgetUsable.
int EnableService(HostDialogData* dialog, std::int32_t id, int enabled) {
  Gadget* gadget = Find(dialog, id);
  if (!gadget) return 0;
  gadget->enabled = enabled != 0;
  return 1;
}

// Removes every gadget nested at any depth under the group but keeps the group, then aims the next
// button group into it.
int ClearGroupService(HostDialogData* dialog, std::int32_t group) {
  const Gadget* target = Find(dialog, group);
  if (!target || !IsGroup(target->kind)) return 0;
  auto& gadgets = dialog->gadgets;
  gadgets.erase(std::remove_if(gadgets.begin(), gadgets.end(),
                               [&](const Gadget& g) { return IsInside(dialog, g, group); }),
                gadgets.end());
  dialog->buttonTarget = group;
  dialog->log.push_back("clear " + std::to_string(group));
  return 1;
}

// Refuses when either button id exists anywhere in the dialog, since button ids must be unique in
// a window.
int AddButtonGroupService(HostDialogData* dialog, std::int32_t buttons) {
  if (!dialog || (buttons != kHostButtonsCancel && buttons != kHostButtonsOkCancel)) return 0;
  // Button ids are unique in a window: a group added twice would give two OK buttons.
  if (Find(dialog, kCancelButton) || Find(dialog, kOkButton)) return 0;
  AddButtons(dialog, dialog->buttonTarget, buttons);
  dialog->log.push_back("buttons " + std::to_string(buttons));
  return 1;
}

// Only records the request; there is no layout to recompute.
int LayoutChangedService(HostDialogData* dialog, std::int32_t group) {
  if (!dialog) return 0;
  dialog->log.push_back("layout " + std::to_string(group));
  return 1;
}

// Only records the request; the gadget must exist.
int GadgetOperationService(HostDialogData* dialog, std::int32_t id, std::int32_t operation) {
  if (!Find(dialog, id)) return 0;
  dialog->log.push_back("operation " + std::to_string(id) + " " + std::to_string(operation));
  return 1;
}

// An open dialog is left as it is and reports 1. Otherwise everything is reset before BuildLayout
// runs, and the dialog counts as open, with a new opening number, only once it succeeds. The
// position arguments are unused.
int ShowService(HostDialogData* dialog, std::int32_t pluginId, std::int32_t, std::int32_t) {
  if (!dialog) return 0;
  if (dialog->open) return 1;
  dialog->gadgets.clear();
  dialog->log.clear();
  dialog->buttonTarget = 0;
  dialog->pluginId = pluginId;
  const auto& cb = dialog->callbacks;
  if (!cb.BuildLayout || !cb.BuildLayout(dialog->user)) {
    CloseWindow(dialog);
    return 0;
  }
  dialog->open = true;
  dialog->openedAs = ++g_openings;
  if (cb.FillGadgets) cb.FillGadgets(dialog->user);
  return 1;
}

int RestoreService(HostDialogData* dialog, std::int32_t pluginId, void*) {
  // A headless host has no window positions to restore: the window simply opens again.
  return ShowService(dialog, pluginId, -1, -1);
}

int CloseService(HostDialogData* dialog) {
  if (!dialog) return 0;
  CloseWindow(dialog);
  return 1;
}

int IsOpenService(const HostDialogData* dialog) { return dialog && dialog->open ? 1 : 0; }

// Finds a gadget the user can change, of one of the kinds.
Gadget* UserGadget(HostDialogData* dialog, std::int32_t id, std::initializer_list<GadgetKind> kinds,
                   std::string* why) {
  auto fail = [&](const std::string& text) -> Gadget* {
    if (why) *why = text;
    return nullptr;
  };
  if (!dialog || !dialog->open) return fail("the dialog is not open");
  Gadget* gadget = Find(dialog, id);
  if (!gadget) return fail("the dialog has no gadget " + std::to_string(id));
  if (std::find(kinds.begin(), kinds.end(), gadget->kind) == kinds.end()) {
    return fail("gadget " + std::to_string(id) + " (" + gadget->label + ") is a " +
                GadgetKindName(gadget->kind) + " gadget");
  }
  if (!GadgetUsable(dialog, id)) {
    return fail("gadget " + std::to_string(id) + " (" + gadget->label + ") is disabled");
  }
  return gadget;
}

// Reports success even without OnCommand, because the value has already been stored.
bool Command(HostDialogData* dialog, std::int32_t id) {
  if (dialog->callbacks.OnCommand) dialog->callbacks.OnCommand(dialog->user, id);
  return true;
}

}  // namespace

// Positional initialiser: the order must match HostDialogServices.
const HostDialogServices* DialogFamily() {
  static const HostDialogServices family = {
      AllocService,     FreeService,      LoadLayoutService,     SetIntService,
      GetIntService,    SetRealService,   GetRealService,        SetBoolService,
      GetBoolService,   SetTextService,   GetTextService,        SetColourService,
      GetColourService, EnableService,    ClearGroupService,     AddButtonGroupService,
      LayoutChangedService, GadgetOperationService, ShowService, RestoreService,
      CloseService,     IsOpenService,
  };
  return &family;
}

// Oldest opening first, by openedAs.
std::vector<HostDialogData*> OpenDialogs() {
  std::vector<HostDialogData*> open;
  for (auto* dialog : g_dialogs) {
    if (dialog->open) open.push_back(dialog);
  }
  std::sort(open.begin(), open.end(),
            [](const HostDialogData* a, const HostDialogData* b) { return a->openedAs < b->openedAs; });
  return open;
}

// With several open dialogs of one plugin, the one opened first wins.
HostDialogData* OpenDialogOf(std::int32_t pluginId) {
  for (auto* dialog : OpenDialogs()) {
    if (dialog->pluginId == pluginId) return dialog;
  }
  return nullptr;
}

bool DialogIsOpen(const HostDialogData* dialog) { return dialog && dialog->open; }

std::string DialogTitle(const HostDialogData* dialog) { return dialog ? dialog->title : ""; }

const std::vector<Gadget>* DialogGadgets(const HostDialogData* dialog) {
  return dialog ? &dialog->gadgets : nullptr;
}

const Gadget* FindGadget(const HostDialogData* dialog, std::int32_t id) { return Find(dialog, id); }

// The gadget and each enclosing group must be enabled: a button inside an enabled Buttons group
// inside a disabled Group is unusable. An unknown id, a missing parent or a group cycle also gives
// false.
bool GadgetUsable(const HostDialogData* dialog, std::int32_t id) {
  const Gadget* gadget = Find(dialog, id);
  for (std::size_t depth = 0; gadget && depth <= dialog->gadgets.size(); ++depth) {
    if (!gadget->enabled) return false;
    if (gadget->group == 0) return true;
    gadget = Find(dialog, gadget->group);
  }
  return false;
}

// Only OK and Cancel are reported, in gadget order.
std::vector<std::int32_t> DialogButtons(const HostDialogData* dialog) {
  std::vector<std::int32_t> ids;
  if (!dialog) return ids;
  for (const auto& gadget : dialog->gadgets) {
    if (gadget.kind == GadgetKind::Button && (gadget.id == kOkButton || gadget.id == kCancelButton)) {
      ids.push_back(gadget.id);
    }
  }
  return ids;
}

std::vector<std::string> DialogLog(const HostDialogData* dialog) {
  return dialog ? dialog->log : std::vector<std::string>{};
}

bool UserSetInt(HostDialogData* dialog, std::int32_t id, std::int32_t value, std::string* why) {
  Gadget* gadget = UserGadget(dialog, id, {GadgetKind::Int}, why);
  if (!gadget) return false;
  gadget->intValue = value;
  return Command(dialog, id);
}

// The entry must be one of the ids the layout listed for this choice, else `why` names it.
bool UserChoose(HostDialogData* dialog, std::int32_t id, std::int32_t entry, std::string* why) {
  Gadget* gadget = UserGadget(dialog, id, {GadgetKind::Choice}, why);
  if (!gadget) return false;
  const auto& entries = gadget->entries;
  if (std::none_of(entries.begin(), entries.end(),
                   [&](const LayoutEntry& e) { return e.id == entry; })) {
    if (why) *why = gadget->label + " has no entry " + std::to_string(entry);
    return false;
  }
  gadget->intValue = entry;
  return Command(dialog, id);
}

bool UserSetCheck(HostDialogData* dialog, std::int32_t id, bool value, std::string* why) {
  Gadget* gadget = UserGadget(dialog, id, {GadgetKind::Check}, why);
  if (!gadget) return false;
  gadget->boolValue = value;
  return Command(dialog, id);
}

bool UserSetText(HostDialogData* dialog, std::int32_t id, const std::string& text,
                 std::string* why) {
  Gadget* gadget = UserGadget(dialog, id, {GadgetKind::Text}, why);
  if (!gadget) return false;
  gadget->text = text;
  return Command(dialog, id);
}

// Only non-finite values are refused; realMin and realMax are not applied.
bool UserSetReal(HostDialogData* dialog, std::int32_t id, double value, std::string* why) {
  Gadget* gadget = UserGadget(dialog, id, {GadgetKind::Angle, GadgetKind::Percent}, why);
  if (!gadget) return false;
  if (!std::isfinite(value)) {
    if (why) *why = gadget->label + " takes a finite number";
    return false;
  }
  gadget->realValue = value;
  return Command(dialog, id);
}

bool UserSetColour(HostDialogData* dialog, std::int32_t id, float r, float g, float b,
                   float brightness, std::string* why) {
  Gadget* gadget = UserGadget(dialog, id, {GadgetKind::Colour}, why);
  if (!gadget) return false;
  gadget->rgb[0] = r;
  gadget->rgb[1] = g;
  gadget->rgb[2] = b;
  gadget->brightness = brightness;
  return Command(dialog, id);
}

bool UserPress(HostDialogData* dialog, std::int32_t id, std::string* why) {
  if (!UserGadget(dialog, id, {GadgetKind::Button}, why)) return false;
  return Command(dialog, id);
}

// A dialog that is not open counts as closed. RefusesClose may veto, leaving it open, and
// OnCommand is not called.
bool UserClose(HostDialogData* dialog) {
  if (!dialog || !dialog->open) return true;
  const auto& cb = dialog->callbacks;
  if (cb.RefusesClose && cb.RefusesClose(dialog->user)) return false;
  CloseWindow(dialog);
  return true;
}

// Works on a snapshot taken before any handler runs, so dialogs opened by a handler are not
// reached.
void DeliverHostEvent(const SpecialEvent& event) {
  for (auto* dialog : OpenDialogs()) {
    // An earlier handler may have closed or freed this one.
    if (std::find(g_dialogs.begin(), g_dialogs.end(), dialog) == g_dialogs.end()) continue;
    // Openness is checked again because an earlier handler may have closed this dialog.
    if (dialog->open && dialog->callbacks.OnHostEvent) {
      dialog->callbacks.OnHostEvent(dialog->user, event.id, event.a, event.b);
    }
  }
}

}  // namespace hostapp
