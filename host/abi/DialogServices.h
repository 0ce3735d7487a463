#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Dialog services (table word 12): host dialogs whose gadgets come from a layout resource. The
// host calls back into the plug-in's dialog object through the callbacks given at Alloc, always
// on the main thread, with the user pointer given there.
struct HostDialogCallbacks {
  int (*BuildLayout)(void* user);        // the window is being built; 0 refuses to open
  int (*FillGadgets)(void* user);        // put the values into the gadgets
  int (*OnHostEvent)(void* user, std::int32_t id, std::intptr_t a, std::intptr_t b);
  int (*OnCommand)(void* user, std::int32_t gadget);  // a gadget was changed or pressed
  int (*RefusesClose)(void* user);       // non-zero keeps the window open
  void (*Timer)(void* user);
  int (*Message)(void* user, std::int32_t id, std::intptr_t data);
};

// How a real-valued gadget shows its value.
constexpr std::int32_t kHostRealPlain = 0;
constexpr std::int32_t kHostRealDegrees = 1;  // held in radians, shown in degrees
constexpr std::int32_t kHostRealPercent = 2;  // held as 0..1, shown as 0..100

// Button groups.
constexpr std::int32_t kHostButtonsCancel = 2;
constexpr std::int32_t kHostButtonsOkCancel = 3;

// Gadget setters and getters answer 0 when the dialog has no such gadget or the gadget is of
// another kind; a getter then leaves its outputs alone.
struct HostDialogServices {
  HostDialogData* (*Alloc)(const HostDialogCallbacks* callbacks, void* user);
  void (*Free)(HostDialogData* dialog);  // closes the window first; null does nothing

  // Adds the gadgets of dialog layout `id` from the resource set to the window being built.
  int (*LoadLayout)(HostDialogData* dialog, const HostResourceData* set, std::int32_t id);

  int (*SetInt)(HostDialogData* dialog, std::int32_t gadget, std::int32_t value, std::int32_t min,
                std::int32_t max, std::int32_t step);
  int (*GetInt)(const HostDialogData* dialog, std::int32_t gadget, std::int32_t* value);
  int (*SetReal)(HostDialogData* dialog, std::int32_t gadget, double value, double min,
                 double max, double step, std::int32_t format);
  int (*GetReal)(const HostDialogData* dialog, std::int32_t gadget, double* value);
  int (*SetBool)(HostDialogData* dialog, std::int32_t gadget, int value);
  int (*GetBool)(const HostDialogData* dialog, std::int32_t gadget, int* value);
  int (*SetText)(HostDialogData* dialog, std::int32_t gadget, const HostStringData* text);
  int (*GetText)(const HostDialogData* dialog, std::int32_t gadget, HostStringData* into);
  // A colour (three channels 0..1) with its brightness, which the user can set up to maxBrightness.
  int (*SetColour)(HostDialogData* dialog, std::int32_t gadget, const float* rgb, float brightness,
                   float maxBrightness);
  int (*GetColour)(const HostDialogData* dialog, std::int32_t gadget, float* rgb,
                   float* brightness);

  int (*Enable)(HostDialogData* dialog, std::int32_t gadget, int enabled);
  // Empties a group; the next AddButtonGroup adds its buttons there.
  int (*ClearGroup)(HostDialogData* dialog, std::int32_t group);
  int (*AddButtonGroup)(HostDialogData* dialog, std::int32_t buttons);
  int (*LayoutChanged)(HostDialogData* dialog, std::int32_t group);
  // A gadget operation the host's window system knows by number.
  int (*GadgetOperation)(HostDialogData* dialog, std::int32_t gadget, std::int32_t operation);

  // Opens the window, non-modal, for the plug-in id: builds the layout, then fills the gadgets.
  // Answers 1 when the window is open (also when it already was).
  int (*Show)(HostDialogData* dialog, std::int32_t pluginId, std::int32_t x, std::int32_t y);
  // Reopens the window of a plug-in when the host rebuilds its window layout.
  int (*Restore)(HostDialogData* dialog, std::int32_t pluginId, void* layoutData);
  int (*Close)(HostDialogData* dialog);
  int (*IsOpen)(const HostDialogData* dialog);
};
