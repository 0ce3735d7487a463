/*
 * Implements document access as free functions over the documents service table. Each function
 * checks its document, and any container or filename handle it must fill, before calling the host.
 * It also uses RAVELIN_HAS to check that both the table and the needed slot exist. When any check
 * fails it answers null, 0, false, or a default or empty value. Containers and filenames are made
 * locally and filled by the host through their handles.
 */
#include "host/HostDocument.h"

#include "host/HostGeneral.h"
#include "host/HostServices.h"
#include "host/abi/DocumentServices.h"

namespace {
// The table is fetched again on each call.
const HostDocumentServices* Family() { return HostServices().documents; }

// Calls the family's operation when both the table and that slot are there.
#define RAVELIN_HAS(slot) (Family() && Family()->slot)
}  // namespace

namespace HostDocument {

// Comes from HostActiveDocument rather than the document table, so it needs no slot.
HostDocumentData* Active() { return HostActiveDocument(); }

HostDocumentData* New() { return RAVELIN_HAS(New) ? Family()->New() : nullptr; }

void Free(HostDocumentData* document) {
  if (document && RAVELIN_HAS(Free)) Family()->Free(document);
}

bool CopyTo(const HostDocumentData* from, HostDocumentData* to, int flags) {
  // True only when all the checks pass and the host answers nonzero.
  return from && to && RAVELIN_HAS(CopyTo) && Family()->CopyTo(from, to, flags) != 0;
}

HostDocumentData* PolygonizedCopy(const HostDocumentData* document) {
  return document && RAVELIN_HAS(PolygonizedCopy) ? Family()->PolygonizedCopy(document) : nullptr;
}

HostNodeData* FirstObject(const HostDocumentData* document) {
  return document && RAVELIN_HAS(FirstObject) ? Family()->FirstObject(document) : nullptr;
}

void SetTime(HostDocumentData* document, const HostTime& time) {
  if (document && RAVELIN_HAS(SetTime)) Family()->SetTime(document, time.Numerator(), time.Denominator());
}

HostTime Time(const HostDocumentData* document) {
  // Starting at 0 over 1 means that a missing document or slot gives time zero, never a zero
  // denominator.
  std::int64_t n = 0, d = 1;
  if (document && RAVELIN_HAS(Time)) Family()->Time(document, &n, &d);
  return HostTime(n, d);
}

HostTime StartTime(const HostDocumentData* document) {
  std::int64_t n = 0, d = 1;
  if (document && RAVELIN_HAS(StartTime)) Family()->StartTime(document, &n, &d);
  return HostTime(n, d);
}

bool EndTime(const HostDocumentData* document, HostTime& end) {
  if (!document || !RAVELIN_HAS(EndTime)) return false;
  std::int64_t n = 0, d = 1;
  // Whatever the call leaves is used, so this answers true whenever the slot exists; if the host
  // writes nothing, the end is 0 over 1.
  Family()->EndTime(document, &n, &d);
  end = HostTime(n, d);
  return true;
}

std::int32_t Fps(const HostDocumentData* document) {
  return document && RAVELIN_HAS(Fps) ? Family()->Fps(document) : 0;
}

bool Animate(HostDocumentData* document, HostThreadData* thread, int flags, int mode) {
  return document && RAVELIN_HAS(Animate) && Family()->Animate(document, thread, flags, mode) != 0;
}

HostViewData* ActiveView(const HostDocumentData* document) {
  return document && RAVELIN_HAS(ActiveView) ? Family()->ActiveView(document) : nullptr;
}

HostNodeData* ActiveRenderSettings(const HostDocumentData* document) {
  return document && RAVELIN_HAS(ActiveRenderSettings) ? Family()->ActiveRenderSettings(document) : nullptr;
}

HostContainer RenderSettingsContainer(const HostNodeData* renderSettings) {
  HostContainer data;
  if (renderSettings && RAVELIN_HAS(RenderSettingsContainer)) {
    // The host fills the fresh container; when nothing is filled, it comes back empty.
    Family()->RenderSettingsContainer(renderSettings, data.Handle());
  }
  return data;
}

HostContainer DataOfKind(const HostDocumentData* document, std::int32_t kind, bool* copied) {
  HostContainer data;
  // ok needs the host's nonzero answer, so `copied` tells a whole copy apart from a partial fill
  // left in data.
  const bool ok = document && RAVELIN_HAS(DataOfKind) && Family()->DataOfKind(document, kind, data.Handle()) != 0;
  if (copied) *copied = ok;
  return data;
}

bool StoreDataOfKind(HostDocumentData* document, std::int32_t kind, const HostContainer& data) {
  // An empty container whose handle is null is refused before the host is asked.
  return document && data.Handle() && RAVELIN_HAS(StoreDataOfKind) &&
         Family()->StoreDataOfKind(document, kind, data.Handle()) != 0;
}

HostFilename Directory(const HostDocumentData* document) {
  // The by-value form defers to the bool overload, so a failure gives an empty name.
  HostFilename name;
  (void)Directory(document, name);  // empty when it could not be given
  return name;
}

HostFilename FileName(const HostDocumentData* document) {
  HostFilename name;
  (void)FileName(document, name);  // empty when it could not be given
  return name;
}

bool Directory(const HostDocumentData* document, HostFilename& name) {
  // name must hold a handle for the host to write into.
  return document && name.Handle() && RAVELIN_HAS(Directory) &&
         Family()->Directory(document, name.Handle()) != 0;
}

bool FileName(const HostDocumentData* document, HostFilename& name) {
  return document && name.Handle() && RAVELIN_HAS(FileName) &&
         Family()->FileName(document, name.Handle()) != 0;
}

}  // namespace HostDocument
#undef RAVELIN_HAS
