#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "host/HostMemory.h"
#include "host/HostString.h"
#include "host/OwnedHandle.h"
#include "host/abi/Handles.h"

struct HostContainerServices;

// An owning host container of typed values under 32-bit keys. A read of a missing key or of a
// value of another type answers the given default. Holds the shared empty handle (reads empty,
// no writes, never released) when the host has no memory; null without a host table. Copies copy
// every value, nested containers included.
class HostContainer
    : public HostAllocated,
      public OwnedHandle<HostContainerServices, HostContainerData, &HostServiceTable::containers> {
 public:
  HostContainer();
  HostContainer(const HostContainer& other);
  HostContainer(HostContainer&& other) noexcept;
  HostContainer& operator=(const HostContainer& other);
  HostContainer& operator=(HostContainer&& other) noexcept;
  ~HostContainer();

  std::int32_t ReadInt(std::int32_t key, std::int32_t fallback = 0) const;
  double ReadFloat(std::int32_t key, double fallback = 0.0) const;
  bool ReadBool(std::int32_t key, bool fallback = false) const;
  DVector ReadVector(std::int32_t key, const DVector& fallback = DVector()) const;
  FVector ReadFVector(std::int32_t key, const FVector& fallback = FVector()) const;
  HostString ReadText(std::int32_t key) const;                 // empty when absent
  // Answers false, leaving both untouched, when the key holds no time.
  [[nodiscard]] bool ReadTime(std::int32_t key, std::int64_t& numerator, std::int64_t& denominator) const;
  HostContainer ReadContainer(std::int32_t key) const;         // a copy; empty when absent

  // Each writer replaces what the key held and answers false when the handle takes no writes.
  [[nodiscard]] bool WriteInt(std::int32_t key, std::int32_t value);
  [[nodiscard]] bool WriteFloat(std::int32_t key, double value);
  [[nodiscard]] bool WriteBool(std::int32_t key, bool value);
  [[nodiscard]] bool WriteVector(std::int32_t key, const DVector& value);
  [[nodiscard]] bool WriteVector(std::int32_t key, const FVector& value);
  [[nodiscard]] bool WriteText(std::int32_t key, const HostString& value);
  [[nodiscard]] bool WriteTime(std::int32_t key, std::int64_t numerator, std::int64_t denominator);
  [[nodiscard]] bool WriteContainer(std::int32_t key, const HostContainer& value);   // stores a copy

  bool Remove(std::int32_t key);
  bool Contains(std::int32_t key) const;
  // The type of the value under key (kHostValueInt ...); 0 when there is none.
  int TypeOf(std::int32_t key) const;
  [[nodiscard]] bool CopyTo(HostContainer& destination) const;               // replaces destination's values

};
