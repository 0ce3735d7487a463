#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/ContainerServices.h"
#include "host/abi/Handles.h"

namespace hostapp {

struct ContainerEntry;

// One typed value of a container; type is one of the kHostValue* constants and says which field
// holds the value.
struct ContainerValue {
  int type = 0;
  std::int32_t integer = 0;                   // int, and bool as 0 or 1
  double real = 0.0;
  std::array<double, 3> vector{};
  std::string text;
  std::int64_t numerator = 0;                 // time
  std::int64_t denominator = 1;
  std::vector<ContainerEntry> nested;         // container, held by value

  static ContainerValue Int(std::int32_t v);
  static ContainerValue Real(double v);
  static ContainerValue Bool(bool v);
  static ContainerValue Vector(double x, double y, double z);
  static ContainerValue Text(const std::string& v);
  static ContainerValue Time(std::int64_t numerator, std::int64_t denominator);
  static ContainerValue Container(const std::vector<ContainerEntry>& entries);
};

struct ContainerEntry {
  std::int32_t key = 0;
  ContainerValue value;
};

}  // namespace hostapp

// A host container: its entries ordered by key.
struct HostContainerData {
  std::vector<hostapp::ContainerEntry> entries;
};

namespace hostapp {

const HostContainerServices* ContainerFamily();

// Host-side access for the scene model. NewContainer answers null when the allocator refuses;
// PutValue refuses null and the shared empty handle; FindValue answers null for a missing key.
HostContainerData* NewContainer();
void FreeContainer(HostContainerData* handle);
bool IsSharedEmptyContainer(const HostContainerData* handle);
const ContainerValue* FindValue(const HostContainerData* handle, std::int32_t key);
bool PutValue(HostContainerData* handle, std::int32_t key, ContainerValue value);

}  // namespace hostapp
