#pragma once
#include <cstddef>
#include <cstdint>
#include "host/abi/Handles.h"

// Thin wrappers over the general services. Without a host table they do nothing and answer
// null, false or 0.

[[nodiscard]] void* HostAlloc(std::size_t size);
void HostFree(void* block);
void HostMemCopy(void* to, const void* from, std::size_t size);
void HostConsolePrint(const char* text);
bool HostFileExists(const HostFilenameData* name);
void HostSetBusy(int state);
std::int32_t HostMillisecondTimer();
int HostMessageBox(const char* text, int kind);
[[nodiscard]] int HostRegisterPlugin(int type, int id, const HostStringData* name, const void* record,
                                     int recordSize);
void HostNewIdPair(std::int32_t* lo, std::int32_t* hi);
void HostStatusClear();
void HostStatusPercent(int percent);
void HostStatusText(const char* text);
void HostStatusActivity();
void HostPostEvent(int id, std::intptr_t a, std::intptr_t b);
[[nodiscard]] bool HostModellingCommand(int command, HostDocumentData* document, HostNodeData* object);
HostDocumentData* HostActiveDocument();

// Frees a block of the host allocator and nulls the pointer.
template <typename T>
void HostFreeAndNull(T*& block) {
  HostFree(const_cast<void*>(static_cast<const void*>(block)));
  block = nullptr;
}
