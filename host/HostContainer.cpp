/*
 * Implements the keyed container over the containers service table. The OwnedHandle base owns the
 * handle, so the move operations and the destructor are defaulted. Copying goes through CopyTo
 * into a handle the copy already holds. Every reader answers its fallback, and every writer
 * answers false, when the table or the handle is missing. Readers that give back a string or a
 * nested container build a fresh one first and let the host fill it.
 */
#include "host/HostContainer.h"

#include "host/HostServices.h"
#include "host/OwnedHandle.h"
#include "host/abi/ContainerServices.h"

namespace {
const HostContainerServices* Containers() { return HostServices().containers; }
}  // namespace

HostContainer::HostContainer() = default;

// A copy that finds no memory stays empty, as the class promises; callers that must know use
// CopyTo.
HostContainer::HostContainer(const HostContainer& other) : OwnedHandle() { (void)other.CopyTo(*this); }

// The OwnedHandle base moves the handle, so no host call is made.
HostContainer::HostContainer(HostContainer&& other) noexcept = default;

// This copies into the handle this object already holds, rather than making a new one; the result
// of CopyTo is dropped.
HostContainer& HostContainer::operator=(const HostContainer& other) {
  (void)other.CopyTo(*this);
  return *this;
}

HostContainer& HostContainer::operator=(HostContainer&& other) noexcept = default;

HostContainer::~HostContainer() = default;

std::int32_t HostContainer::ReadInt(std::int32_t key, std::int32_t fallback) const {
  const HostContainerServices* c = Containers();
  return c && handle_ ? c->GetInt(handle_, key, fallback) : fallback;
}

double HostContainer::ReadFloat(std::int32_t key, double fallback) const {
  const HostContainerServices* c = Containers();
  return c && handle_ ? c->GetReal(handle_, key, fallback) : fallback;
}

bool HostContainer::ReadBool(std::int32_t key, bool fallback) const {
  const HostContainerServices* c = Containers();
  // Bools cross to the host as 1 or 0 and come back through a nonzero test.
  return c && handle_ ? c->GetBool(handle_, key, fallback ? 1 : 0) != 0 : fallback;
}

DVector HostContainer::ReadVector(std::int32_t key, const DVector& fallback) const {
  const HostContainerServices* c = Containers();
  double xyz[3];
  // xyz is read only when the host answers nonzero, so it is never used uninitialised.
  if (!c || !handle_ || !c->GetVector(handle_, key, xyz)) return fallback;
  return DVector(xyz[0], xyz[1], xyz[2]);
}

FVector HostContainer::ReadFVector(std::int32_t key, const FVector& fallback) const {
  // The float fallback is widened to double and the result narrowed back; a stored 0.1 comes back
  // as the nearest float.
  const DVector v = ReadVector(key, DVector(fallback.x, fallback.y, fallback.z));
  return FVector(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

HostString HostContainer::ReadText(std::int32_t key) const {
  HostString text;
  const HostContainerServices* c = Containers();
  // text is made before the host is asked, so a missing key or a failed call returns it empty.
  if (c && handle_ && text.Handle()) c->GetText(handle_, key, text.Handle());
  return text;
}

bool HostContainer::ReadTime(std::int32_t key, std::int64_t& numerator,
                             std::int64_t& denominator) const {
  const HostContainerServices* c = Containers();
  // The outputs go straight to the host, which decides whether they are written.
  return c && handle_ && c->GetTime(handle_, key, &numerator, &denominator) != 0;
}

HostContainer HostContainer::ReadContainer(std::int32_t key) const {
  HostContainer nested;
  const HostContainerServices* c = Containers();
  // nested has its own fresh handle for the host to copy into; the stored container itself is
  // never shared.
  if (c && handle_ && nested.handle_) c->GetContainer(handle_, key, nested.handle_);
  return nested;
}

bool HostContainer::WriteInt(std::int32_t key, std::int32_t value) {
  const HostContainerServices* c = Containers();
  return c && handle_ && c->SetInt(handle_, key, value) != 0;
}

bool HostContainer::WriteFloat(std::int32_t key, double value) {
  const HostContainerServices* c = Containers();
  return c && handle_ && c->SetReal(handle_, key, value) != 0;
}

bool HostContainer::WriteBool(std::int32_t key, bool value) {
  const HostContainerServices* c = Containers();
  return c && handle_ && c->SetBool(handle_, key, value ? 1 : 0) != 0;
}

bool HostContainer::WriteVector(std::int32_t key, const DVector& value) {
  const HostContainerServices* c = Containers();
  return c && handle_ && c->SetVector(handle_, key, value.x, value.y, value.z) != 0;
}

bool HostContainer::WriteVector(std::int32_t key, const FVector& value) {
  // The float vector is widened to double and stored through the double overload.
  return WriteVector(key, DVector(value.x, value.y, value.z));
}

bool HostContainer::WriteText(std::int32_t key, const HostString& value) {
  const HostContainerServices* c = Containers();
  // A value string holding no handle fails before the host is asked.
  return c && handle_ && value.Handle() && c->SetText(handle_, key, value.Handle()) != 0;
}

bool HostContainer::WriteTime(std::int32_t key, std::int64_t numerator,
                              std::int64_t denominator) {
  const HostContainerServices* c = Containers();
  return c && handle_ && c->SetTime(handle_, key, numerator, denominator) != 0;
}

bool HostContainer::WriteContainer(std::int32_t key, const HostContainer& value) {
  const HostContainerServices* c = Containers();
  return c && handle_ && value.handle_ && c->SetContainer(handle_, key, value.handle_) != 0;
}

bool HostContainer::Remove(std::int32_t key) {
  const HostContainerServices* c = Containers();
  return c && handle_ && c->Remove(handle_, key) != 0;
}

// This depends on TypeOf answering 0 for absence, so a missing table or handle also reads as "not
// there".
bool HostContainer::Contains(std::int32_t key) const { return TypeOf(key) != 0; }

int HostContainer::TypeOf(std::int32_t key) const {
  const HostContainerServices* c = Containers();
  return c && handle_ ? c->TypeOf(handle_, key) : 0;
}

bool HostContainer::CopyTo(HostContainer& destination) const {
  const HostContainerServices* c = Containers();
  // Both this container and the destination must hold handles.
  return c && handle_ && destination.handle_ && c->CopyTo(handle_, destination.handle_) != 0;
}
