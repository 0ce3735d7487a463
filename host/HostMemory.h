#pragma once
#include <cstddef>
#include <new>

#include "host/HostGeneral.h"

// Base for the plug-in's heap objects: `new` takes its memory from the host allocator and yields
// null when the host has none left (the constructor then does not run), so every allocation of
// the program can fail without an exception crossing into the host.
struct HostAllocated {
  static void* operator new(std::size_t size) noexcept { return HostAlloc(size); }
  static void* operator new[](std::size_t size) noexcept { return HostAlloc(size); }
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept { HostFree(block); }
  static void operator delete[](void* block) noexcept { HostFree(block); }
  static void operator delete(void*, void*) noexcept {}
};
