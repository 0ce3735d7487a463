/*
 * Forwards each general service to the host, reading the family from the copied table on every
 * call so that a reset takes effect at once. A missing table, a missing entry or a null pointer
 * argument makes each wrapper do nothing and answer null, false or 0.
 */
#include "host/HostGeneral.h"

#include <cstring>

#include "host/HostServices.h"
#include "host/abi/GeneralServices.h"

namespace {
const HostGeneralServices* General() { return HostServices().general; }
}  // namespace

void* HostAlloc(std::size_t size) {
  auto* g = General();
  // A size of 0 is passed as 1, so the host is never asked for zero bytes; without the Alloc entry
  // the answer is null.
  return g && g->Alloc ? g->Alloc(size == 0 ? 1 : size) : nullptr;
}

void HostFree(void* block) {
  auto* g = General();
  if (block && g && g->Free) g->Free(block);
}

void HostMemCopy(void* to, const void* from, std::size_t size) {
  // memmove keeps overlapping ranges correct; a null pointer or a zero size copies nothing.
  if (to && from && size) std::memmove(to, from, size);
}

void HostConsolePrint(const char* text) {
  auto* g = General();
  if (text && g && g->ConsolePrint) g->ConsolePrint(text);
}

bool HostFileExists(const HostFilenameData* name) {
  auto* g = General();
  // A null name answers false without asking the host; the host's int answer becomes true only
  // when nonzero.
  return name && g && g->FileExists && g->FileExists(name) != 0;
}

void HostSetBusy(int state) {
  auto* g = General();
  if (g && g->SetBusy) g->SetBusy(state);
}

std::int32_t HostMillisecondTimer() {
  auto* g = General();
  return g && g->MillisecondTimer ? g->MillisecondTimer() : 0;
}

int HostMessageBox(const char* text, int kind) {
  auto* g = General();
  return text && g && g->MessageBox ? g->MessageBox(text, kind) : 0;
}

int HostRegisterPlugin(int type, int id, const HostStringData* name, const void* record,
                       int recordSize) {
  auto* g = General();
  return g && g->RegisterPlugin ? g->RegisterPlugin(type, id, name, record, recordSize) : 0;
}

void HostNewIdPair(std::int32_t* lo, std::int32_t* hi) {
  auto* g = General();
  // The host is asked only when both out pointers are set; otherwise each non-null one is set to
  // 0, so a caller never reads an unset id.
  if (lo && hi && g && g->NewIdPair) {
    g->NewIdPair(lo, hi);
  } else {
    if (lo) *lo = 0;
    if (hi) *hi = 0;
  }
}

void HostStatusClear() {
  auto* g = General();
  if (g && g->StatusClear) g->StatusClear();
}

void HostStatusPercent(int percent) {
  auto* g = General();
  if (g && g->StatusPercent) g->StatusPercent(percent);
}

void HostStatusText(const char* text) {
  auto* g = General();
  if (text && g && g->StatusText) g->StatusText(text);
}

void HostStatusActivity() {
  auto* g = General();
  if (g && g->StatusActivity) g->StatusActivity();
}

void HostPostEvent(int id, std::intptr_t a, std::intptr_t b) {
  auto* g = General();
  if (g && g->PostEvent) g->PostEvent(id, a, b);
}

bool HostModellingCommand(int command, HostDocumentData* document, HostNodeData* object) {
  auto* g = General();
  // The host's nonzero answer becomes true; no table, no entry or a refused command all answer
  // false.
  return g && g->ModellingCommand && g->ModellingCommand(command, document, object) != 0;
}

HostDocumentData* HostActiveDocument() {
  auto* g = General();
  return g && g->ActiveDocument ? g->ActiveDocument() : nullptr;
}
