/*
 * Wraps a host dialog handle taken from the host's dialog service table. The constructor allocates
 * the handle with a callback table and this object as the user pointer, so that host callbacks
 * reach the virtual operations; the destructor frees it. Every setter and getter goes through
 * Call, which answers false when the table, the entry or the handle is missing, or when the host
 * returns 0. The virtual defaults accept layout, filling, events and commands, never refuse a
 * close and leave messages unhandled.
 */
#include "host/GeDialog.h"

#include "host/HostResource.h"
#include "host/HostServices.h"
#include "host/abi/DialogServices.h"

namespace {

// Looked up on every use rather than cached, and every caller checks the result for null.
const HostDialogServices* Dialogs() { return HostServices().dialogs; }

// The user pointer is the GeDialog that the constructor passed to Alloc, and the host hands it
// back with each callback.
GeDialog* Self(void* user) { return static_cast<GeDialog*>(user); }

// The host calls the dialog through these; each forwards to the virtual operation.
const HostDialogCallbacks kCallbacks = {
    [](void* user) -> int { return Self(user)->BuildLayout() ? 1 : 0; },
    [](void* user) -> int { return Self(user)->FillGadgets() ? 1 : 0; },
    [](void* user, std::int32_t id, std::intptr_t a, std::intptr_t b) -> int {
      // Each bool answer becomes 1 or 0 for the host. The entries initialize the
      // HostDialogCallbacks fields in declaration order, which is the header's slot order 1 to 7.
      return Self(user)->OnHostEvent(id, a, b) ? 1 : 0;
    },
    [](void* user, std::int32_t gadget) -> int { return Self(user)->OnCommand(gadget) ? 1 : 0; },
    [](void* user) -> int { return Self(user)->RefusesClose() ? 1 : 0; },
    [](void* user) { Self(user)->Timer(); },
    [](void* user, std::int32_t id, std::intptr_t data) -> int {
      return Self(user)->Message(id, data) ? 1 : 0;
    },
};

// Calls a family operation when the host offers it; false otherwise.
template <typename Op, typename... Args>
bool Call(Op HostDialogServices::*op, Args... args) {
  const auto* family = Dialogs();
  // A null family or a null entry gives false without any call; otherwise only a nonzero host
  // answer counts as success.
  return family && family->*op && (family->*op)(args...) != 0;
}

}  // namespace

// handle_ stays null when there is no family or no Alloc, and every operation below then answers
// false.
GeDialog::GeDialog() : handle_(nullptr) {
  const auto* family = Dialogs();
  if (family && family->Alloc) handle_ = family->Alloc(&kCallbacks, this);
}

GeDialog::~GeDialog() {
  const auto* family = Dialogs();
  // Free runs only for a handle that exists, and the pointer is cleared afterwards.
  if (handle_ && family && family->Free) family->Free(handle_);
  handle_ = nullptr;
}

bool GeDialog::BuildLayout() { return true; }
bool GeDialog::FillGadgets() { return true; }
bool GeDialog::OnHostEvent(std::int32_t, std::intptr_t, std::intptr_t) { return true; }
bool GeDialog::OnCommand(std::int32_t) { return true; }
bool GeDialog::RefusesClose() { return false; }
void GeDialog::Timer() {}
bool GeDialog::Message(std::int32_t, std::intptr_t) { return false; }

// Needs both the dialog and the plug-in's resource set; either one missing gives false.
bool GeDialog::LoadLayoutResource(std::int32_t id) {
  const HostResourceData* set = HostResource::Handle();
  return handle_ && set && Call(&HostDialogServices::LoadLayout, handle_, set, id);
}

bool GeDialog::ShowWindow(std::int32_t pluginId, std::int32_t x, std::int32_t y) {
  return handle_ && Call(&HostDialogServices::Show, handle_, pluginId, x, y);
}

bool GeDialog::RestoreForPlugin(std::int32_t pluginId, void* layoutData) {
  return handle_ && Call(&HostDialogServices::Restore, handle_, pluginId, layoutData);
}

bool GeDialog::CloseWindow() { return handle_ && Call(&HostDialogServices::Close, handle_); }

bool GeDialog::IsOpen() const {
  // The handle goes as a const pointer, as it does for the getters below.
  return handle_ && Call(&HostDialogServices::IsOpen, static_cast<const HostDialogData*>(handle_));
}

bool GeDialog::SetGadgetInt(std::int32_t id, std::int32_t value, std::int32_t min,
                            std::int32_t max, std::int32_t step) {
  return handle_ && Call(&HostDialogServices::SetInt, handle_, id, value, min, max, step);
}

bool GeDialog::GetGadgetInt(std::int32_t id, std::int32_t& value) const {
  const HostDialogData* dialog = handle_;
  return dialog && Call(&HostDialogServices::GetInt, dialog, id, &value);
}

bool GeDialog::SetGadgetText(std::int32_t id, const HostString& text) {
  const HostStringData* data = text.Handle();
  return handle_ && Call(&HostDialogServices::SetText, handle_, id, data);
}

bool GeDialog::GetGadgetText(std::int32_t id, HostString& text) const {
  const HostDialogData* dialog = handle_;
  // Needs a text that already has a host string handle, and that handle is what the host is given.
  return dialog && text.Handle() && Call(&HostDialogServices::GetText, dialog, id, text.Handle());
}

bool GeDialog::SetGadgetBool(std::int32_t id, bool value) {
  return handle_ && Call(&HostDialogServices::SetBool, handle_, id, value ? 1 : 0);
}

bool GeDialog::GetGadgetBool(std::int32_t id, bool& value) const {
  const HostDialogData* dialog = handle_;
  // Read into an int first so that value stays unchanged on failure; any nonzero reading counts as
  // true.
  int read = 0;
  if (!dialog || !Call(&HostDialogServices::GetBool, dialog, id, &read)) return false;
  value = read != 0;
  return true;
}

bool GeDialog::SetGadgetReal(std::int32_t id, double value, double min, double max, double step,
                             std::int32_t format) {
  return handle_ && Call(&HostDialogServices::SetReal, handle_, id, value, min, max, step, format);
}

bool GeDialog::GetGadgetReal(std::int32_t id, double& value) const {
  const HostDialogData* dialog = handle_;
  return dialog && Call(&HostDialogServices::GetReal, dialog, id, &value);
}

bool GeDialog::SetGadgetAngle(std::int32_t id, double radians, double min, double max,
                              double step) {
  // Only the display format differs from a plain real gadget.
  return SetGadgetReal(id, radians, min, max, step, kHostRealDegrees);
}

bool GeDialog::GetGadgetAngle(std::int32_t id, double& radians) const {
  // The getter takes no format and reads the same real that GetGadgetReal reads.
  return GetGadgetReal(id, radians);
}

bool GeDialog::SetGadgetFraction(std::int32_t id, double value, double min, double max,
                                 double step) {
  return SetGadgetReal(id, value, min, max, step, kHostRealPercent);
}

bool GeDialog::GetGadgetFraction(std::int32_t id, double& value) const {
  return GetGadgetReal(id, value);
}

bool GeDialog::SetGadgetColour(std::int32_t id, const FVector& colour, float brightness,
                               float maxBrightness) {
  // Copied into a plain array of three floats, which is the form the host entry takes.
  const float rgb[3] = {colour.x, colour.y, colour.z};
  return handle_ && Call(&HostDialogServices::SetColour, handle_, id, static_cast<const float*>(rgb),
                         brightness, maxBrightness);
}

bool GeDialog::GetGadgetColour(std::int32_t id, FVector& colour, float& brightness) const {
  const HostDialogData* dialog = handle_;
  // Zeroed locals: colour and brightness are written only after the host succeeds.
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  float read = 0.0f;
  if (!dialog || !Call(&HostDialogServices::GetColour, dialog, id, static_cast<float*>(rgb), &read)) {
    return false;
  }
  colour = FVector(rgb[0], rgb[1], rgb[2]);
  brightness = read;
  return true;
}

bool GeDialog::EnableGadget(std::int32_t id, bool enabled) {
  return handle_ && Call(&HostDialogServices::Enable, handle_, id, enabled ? 1 : 0);
}

bool GeDialog::ClearGroup(std::int32_t group) {
  return handle_ && Call(&HostDialogServices::ClearGroup, handle_, group);
}

bool GeDialog::AddButtonGroup(std::int32_t buttons) {
  return handle_ && Call(&HostDialogServices::AddButtonGroup, handle_, buttons);
}

bool GeDialog::LayoutChanged(std::int32_t group) {
  return handle_ && Call(&HostDialogServices::LayoutChanged, handle_, group);
}

// The operation number goes as the third argument of the host's generic gadget entry.
bool GeDialog::GadgetOp26(std::int32_t id) {
  return handle_ && Call(&HostDialogServices::GadgetOperation, handle_, id, 26);
}
