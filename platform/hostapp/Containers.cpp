/*
 * Implements the host containers: each holds entries kept sorted by integer key, each entry
 * carrying one typed value, and nested containers are stored by value. The service functions in
 * the anonymous namespace are collected into the table that ContainerFamily returns, while
 * NewContainer, FindValue and PutValue give the host the same storage directly. A single shared
 * empty container is handed out as a read-only handle: reads on it find nothing, writes and frees
 * are refused. Setters report 1 or 0, and getters fall back or report 0 when the key is missing or
 * holds another type.
 */
#include "platform/hostapp/Containers.h"

#include <algorithm>
#include <utility>

#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/Strings.h"

namespace hostapp {
namespace {

// The shared empty handle, published as the first member of the service table; Writable and
// FreeContainer keep it unchanged and undeleted.
HostContainerData g_empty;

bool Writable(const HostContainerData* c) { return c && c != &g_empty; }

// The binary search relies on the entries staying sorted by key, which PutValue keeps by inserting
// at this same position.
std::vector<ContainerEntry>::const_iterator Lower(const std::vector<ContainerEntry>& entries,
                                                  std::int32_t key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const ContainerEntry& e, std::int32_t k) { return e.key < k; });
}

// The value under key when it has the given type, else null.
const ContainerValue* Typed(const HostContainerData* c, std::int32_t key, int type) {
  const ContainerValue* v = FindValue(c, key);
  return v && v->type == type ? v : nullptr;
}

int Put(HostContainerData* c, std::int32_t key, ContainerValue value) {
  return PutValue(c, key, std::move(value)) ? 1 : 0;
}

HostContainerData* AllocService() { return NewHandleObject<HostContainerData>(); }

// Replaces every entry of `to` with a copy of `from`'s; copying a container onto itself returns 1
// without touching it.
int CopyToService(const HostContainerData* from, HostContainerData* to) {
  if (!from || !Writable(to)) return 0;
  if (from == to) return 1;
  return NoThrow([&] {
    to->entries = from->entries;
    return 1;
  });
}

// Returns 0 when the key is absent, so callers can tell a removal from a no-op.
int RemoveService(HostContainerData* c, std::int32_t key) {
  if (!Writable(c)) return 0;
  auto it = Lower(c->entries, key);
  if (it == c->entries.end() || it->key != key) return 0;
  c->entries.erase(it);
  return 1;
}

// 0 stands both for a missing key and for a null container.
int TypeOfService(const HostContainerData* c, std::int32_t key) {
  const ContainerValue* v = FindValue(c, key);
  return v ? v->type : 0;
}

int SetIntService(HostContainerData* c, std::int32_t key, std::int32_t value) {
  return Put(c, key, ContainerValue::Int(value));
}

int SetRealService(HostContainerData* c, std::int32_t key, double value) {
  return Put(c, key, ContainerValue::Real(value));
}

int SetBoolService(HostContainerData* c, std::int32_t key, int value) {
  return Put(c, key, ContainerValue::Bool(value != 0));
}

int SetVectorService(HostContainerData* c, std::int32_t key, double x, double y, double z) {
  return Put(c, key, ContainerValue::Vector(x, y, z));
}

int SetTextService(HostContainerData* c, std::int32_t key, const HostStringData* text) {
  if (!text || !Writable(c)) return 0;
  return NoThrow([&] { return Put(c, key, ContainerValue::Text(StringText(text))); });
}

int SetTimeService(HostContainerData* c, std::int32_t key, std::int64_t numerator,
                   std::int64_t denominator) {
  // A zero denominator is refused here, so any stored time has a nonzero denominator.
  if (denominator == 0) return 0;
  return Put(c, key, ContainerValue::Time(numerator, denominator));
}

int SetContainerService(HostContainerData* c, std::int32_t key, const HostContainerData* value) {
  if (!value || !Writable(c)) return 0;
  // The entries are copied before the key is replaced, so a container may store itself.
  return NoThrow([&] { return Put(c, key, ContainerValue::Container(value->entries)); });
}

// The fallback comes back both for a missing key and for a type mismatch: a key holding Real(2.5)
// read through GetInt yields the fallback, with no conversion.
std::int32_t GetIntService(const HostContainerData* c, std::int32_t key, std::int32_t fallback) {
  const ContainerValue* v = Typed(c, key, kHostValueInt);
  return v ? v->integer : fallback;
}

double GetRealService(const HostContainerData* c, std::int32_t key, double fallback) {
  const ContainerValue* v = Typed(c, key, kHostValueReal);
  return v ? v->real : fallback;
}

// Bools live in `integer` as 0 or 1, so the result is 0 or 1 unless the fallback is returned.
int GetBoolService(const HostContainerData* c, std::int32_t key, int fallback) {
  const ContainerValue* v = Typed(c, key, kHostValueBool);
  return v ? v->integer : fallback;
}

// `xyz` must hold three doubles; nothing is written when the key is missing or not a vector.
int GetVectorService(const HostContainerData* c, std::int32_t key, double xyz[3]) {
  const ContainerValue* v = Typed(c, key, kHostValueVector);
  if (!v || !xyz) return 0;
  std::copy(v->vector.begin(), v->vector.end(), xyz);
  return 1;
}

// Returns 0 also when SetStringText rejects `out`, even though the value was found.
int GetTextService(const HostContainerData* c, std::int32_t key, HostStringData* out) {
  const ContainerValue* v = Typed(c, key, kHostValueText);
  return v && SetStringText(out, v->text) ? 1 : 0;
}

int GetTimeService(const HostContainerData* c, std::int32_t key, std::int64_t* numerator,
                   std::int64_t* denominator) {
  const ContainerValue* v = Typed(c, key, kHostValueTime);
  if (!v || !numerator || !denominator) return 0;
  *numerator = v->numerator;
  *denominator = v->denominator;
  return 1;
}

// Replaces all of `out`'s entries with a copy of the nested ones; the shared empty handle cannot
// receive them.
int GetContainerService(const HostContainerData* c, std::int32_t key, HostContainerData* out) {
  const ContainerValue* v = Typed(c, key, kHostValueContainer);
  if (!v || !Writable(out)) return 0;
  return NoThrow([&] {
    out->entries = v->nested;
    return 1;
  });
}

}  // namespace

// Each factory sets only the type and its own field; the others keep their defaults, e.g.
// denominator 1.
ContainerValue ContainerValue::Int(std::int32_t v) {
  ContainerValue value;
  value.type = kHostValueInt;
  value.integer = v;
  return value;
}

ContainerValue ContainerValue::Real(double v) {
  ContainerValue value;
  value.type = kHostValueReal;
  value.real = v;
  return value;
}

ContainerValue ContainerValue::Bool(bool v) {
  ContainerValue value;
  value.type = kHostValueBool;
  value.integer = v ? 1 : 0;
  return value;
}

ContainerValue ContainerValue::Vector(double x, double y, double z) {
  ContainerValue value;
  value.type = kHostValueVector;
  value.vector = {x, y, z};
  return value;
}

ContainerValue ContainerValue::Text(const std::string& v) {
  ContainerValue value;
  value.type = kHostValueText;
  value.text = v;
  return value;
}

ContainerValue ContainerValue::Time(std::int64_t numerator, std::int64_t denominator) {
  ContainerValue value;
  value.type = kHostValueTime;
  value.numerator = numerator;
  value.denominator = denominator;
  return value;
}

ContainerValue ContainerValue::Container(const std::vector<ContainerEntry>& entries) {
  ContainerValue value;
  value.type = kHostValueContainer;
  value.nested = entries;
  return value;
}

// The initialiser is positional, so its order must match the members of HostContainerServices;
// being static, every call returns the same pointer.
const HostContainerServices* ContainerFamily() {
  static const HostContainerServices family = {
      &g_empty,
      AllocService,
      FreeContainer,
      CopyToService,
      RemoveService,
      TypeOfService,
      SetIntService,
      SetRealService,
      SetBoolService,
      SetVectorService,
      SetTextService,
      SetTimeService,
      SetContainerService,
      GetIntService,
      GetRealService,
      GetBoolService,
      GetVectorService,
      GetTextService,
      GetTimeService,
      GetContainerService,
  };
  return &family;
}

HostContainerData* NewContainer() { return AllocService(); }

// Ignores null and the shared empty handle, so either may be passed safely to this function.
void FreeContainer(HostContainerData* handle) {
  if (Writable(handle)) delete handle;
}

bool IsSharedEmptyContainer(const HostContainerData* handle) { return handle == &g_empty; }

// Works on any handle, including the shared empty one, whose empty list always gives null.
const ContainerValue* FindValue(const HostContainerData* handle, std::int32_t key) {
  if (!handle) return nullptr;
  auto it = Lower(handle->entries, key);
  return it != handle->entries.end() && it->key == key ? &it->value : nullptr;
}

// Replaces the value of an existing key in place, else inserts at the lower bound: keys 2, 5, 9
// plus key 7 give 2, 5, 7, 9.
bool PutValue(HostContainerData* handle, std::int32_t key, ContainerValue value) {
  if (!Writable(handle)) return false;
  return NoThrow([&] {
    auto it = Lower(handle->entries, key);
    if (it != handle->entries.end() && it->key == key) {
      // Lower returns a const_iterator, so the entry is reached by index to get write access.
      handle->entries[it - handle->entries.begin()].value = std::move(value);
    } else {
      handle->entries.insert(it, ContainerEntry{key, std::move(value)});
    }
    return 1;
  }) != 0;
}

}  // namespace hostapp
