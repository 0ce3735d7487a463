#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Container family (table word 4): typed values under 32-bit integer keys. A read of a missing
// key or of a value of another type answers the caller's default (or 0 for the out-parameter
// forms). Every operation given a null handle does nothing and answers 0; the shared empty handle
// reads as empty and refuses every write.
struct HostContainerServices {
  HostContainerData* empty;                                          // the shared empty handle
  HostContainerData* (*Alloc)();                                     // null on failure
  void (*Free)(HostContainerData* container);                        // the empty handle stays
  int (*CopyTo)(const HostContainerData* from, HostContainerData* to);  // replaces to's values
  int (*Remove)(HostContainerData* container, std::int32_t key);     // 1 when the key was there
  int (*TypeOf)(const HostContainerData* container, std::int32_t key);  // kHostValue*, 0 missing

  int (*SetInt)(HostContainerData* container, std::int32_t key, std::int32_t value);
  int (*SetReal)(HostContainerData* container, std::int32_t key, double value);
  int (*SetBool)(HostContainerData* container, std::int32_t key, int value);
  int (*SetVector)(HostContainerData* container, std::int32_t key, double x, double y, double z);
  int (*SetText)(HostContainerData* container, std::int32_t key, const HostStringData* text);
  int (*SetTime)(HostContainerData* container, std::int32_t key, std::int64_t numerator,
                 std::int64_t denominator);                          // denominator 0 refused
  int (*SetContainer)(HostContainerData* container, std::int32_t key,
                      const HostContainerData* value);               // stores a copy

  std::int32_t (*GetInt)(const HostContainerData* container, std::int32_t key,
                         std::int32_t fallback);
  double (*GetReal)(const HostContainerData* container, std::int32_t key, double fallback);
  int (*GetBool)(const HostContainerData* container, std::int32_t key, int fallback);
  // The out-parameter reads answer 1 and fill the outputs when the key holds that type, else
  // answer 0 and leave them untouched.
  int (*GetVector)(const HostContainerData* container, std::int32_t key, double xyz[3]);
  int (*GetText)(const HostContainerData* container, std::int32_t key, HostStringData* out);
  int (*GetTime)(const HostContainerData* container, std::int32_t key, std::int64_t* numerator,
                 std::int64_t* denominator);
  int (*GetContainer)(const HostContainerData* container, std::int32_t key,
                      HostContainerData* out);                        // copies into out
};

// Value types, as TypeOf answers them.
constexpr int kHostValueInt = 1;
constexpr int kHostValueReal = 2;
constexpr int kHostValueBool = 3;
constexpr int kHostValueVector = 4;
constexpr int kHostValueText = 5;
constexpr int kHostValueTime = 6;
constexpr int kHostValueContainer = 7;
