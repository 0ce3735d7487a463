#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "host/HostMemory.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"

// A host dialog window that a plug-in derives from. The host calls the virtual operations below,
// in this slot order, on the main thread: build the layout, fill the gadgets, a special event,
// a gadget command, whether closing is refused, the timer, other messages. The gadget setters
// and getters answer false when the window has no such gadget (or one of another kind) and
// leave a getter's outputs alone then.
class GeDialog : public HostAllocated {
 public:
  GeDialog();
  virtual ~GeDialog();                                        // slot 0

  virtual bool BuildLayout();                                 // slot 1: true
  virtual bool FillGadgets();                                 // slot 2: true
  virtual bool OnHostEvent(std::int32_t id, std::intptr_t a,
                           std::intptr_t b);                  // slot 3: true
  virtual bool OnCommand(std::int32_t gadget);                // slot 4: true
  virtual bool RefusesClose();                                // slot 5: false
  virtual void Timer();                                       // slot 6: nothing
  virtual bool Message(std::int32_t id, std::intptr_t data);  // slot 7: false

  // Adds the gadgets of a dialog layout from the plug-in's resource set.
  [[nodiscard]] bool LoadLayoutResource(std::int32_t id);

  // Opens the window, non-modal, for the plug-in id at x, y (-1 for the host's choice).
  [[nodiscard]] bool ShowWindow(std::int32_t pluginId, std::int32_t x, std::int32_t y);
  [[nodiscard]] bool RestoreForPlugin(std::int32_t pluginId, void* layoutData);
  [[nodiscard]] bool CloseWindow();
  bool IsOpen() const;

  [[nodiscard]] bool SetGadgetInt(std::int32_t id, std::int32_t value, std::int32_t min, std::int32_t max,
                                  std::int32_t step);
  [[nodiscard]] bool GetGadgetInt(std::int32_t id, std::int32_t& value) const;
  [[nodiscard]] bool SetGadgetText(std::int32_t id, const HostString& text);
  [[nodiscard]] bool GetGadgetText(std::int32_t id, HostString& text) const;
  [[nodiscard]] bool SetGadgetBool(std::int32_t id, bool value);
  [[nodiscard]] bool GetGadgetBool(std::int32_t id, bool& value) const;
  // An angle held in radians, shown in degrees; min, max and step in radians.
  [[nodiscard]] bool SetGadgetAngle(std::int32_t id, double radians, double min, double max, double step);
  [[nodiscard]] bool GetGadgetAngle(std::int32_t id, double& radians) const;
  // A fraction held as 0..1, shown as a percentage; min, max and step as fractions.
  [[nodiscard]] bool SetGadgetFraction(std::int32_t id, double value, double min, double max, double step);
  [[nodiscard]] bool GetGadgetFraction(std::int32_t id, double& value) const;
  [[nodiscard]] bool SetGadgetColour(std::int32_t id, const FVector& colour, float brightness,
                                     float maxBrightness);
  [[nodiscard]] bool GetGadgetColour(std::int32_t id, FVector& colour, float& brightness) const;

  [[nodiscard]] bool EnableGadget(std::int32_t id, bool enabled);
  // Empties a group; AddButtonGroup then puts its buttons there.
  [[nodiscard]] bool ClearGroup(std::int32_t group);
  [[nodiscard]] bool AddButtonGroup(std::int32_t buttons);  // kHostButtonsCancel or kHostButtonsOkCancel
  [[nodiscard]] bool LayoutChanged(std::int32_t group);
  // Gadget operation 26 of the host's window system.
  [[nodiscard]] bool GadgetOp26(std::int32_t id);

  HostDialogData* Handle() const { return handle_; }

 private:
  [[nodiscard]] bool SetGadgetReal(std::int32_t id, double value, double min, double max, double step,
                                   std::int32_t format);
  [[nodiscard]] bool GetGadgetReal(std::int32_t id, double& value) const;

  GeDialog(const GeDialog&) = delete;
  GeDialog& operator=(const GeDialog&) = delete;
  HostDialogData* handle_;
};
