/*
 * Exposes documents to plug-ins as the document service table. Its entries are thin wrappers that
 * accept null handles and answer them with 0, null or a default time, and they turn C++ failures
 * into 0 returns. Stores of per-kind data bump the document's store counter. The table is built
 * once, on the first call of DocumentFamily, which also installs the modelling command handler.
 */
#include "platform/hostapp/Document.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/General.h"
#include "platform/hostapp/HandleAllocation.h"
#include "platform/hostapp/ObjectCommands.h"
#include "platform/hostapp/SceneFamilies.h"

namespace hostapp {
namespace {

HostDocumentData* New() { return NewDocument(); }

// The third argument is ignored; 1 on success, 0 for a null side or a failed copy, in which case
// `to` is unchanged.
int CopyTo(const HostDocumentData* from, HostDocumentData* to, int) {
  return from && to && CopyDocument(*from, *to) ? 1 : 0;
}

HostDocumentData* Polygonized(const HostDocumentData* document) {
  return document ? PolygonizedCopy(*document) : nullptr;
}

HostNodeData* FirstObject(const HostDocumentData* document) {
  return document && !document->objects.empty() ? document->objects.front().get() : nullptr;
}

void SetTime(HostDocumentData* document, std::int64_t numerator, std::int64_t denominator) {
  if (document) document->time = HostTime(numerator, denominator);
}

// Either out pointer may be null; only the given ones are written.
void PutTime(const HostTime& time, std::int64_t* numerator, std::int64_t* denominator) {
  if (numerator) *numerator = time.Numerator();
  if (denominator) *denominator = time.Denominator();
}

void Time(const HostDocumentData* document, std::int64_t* numerator, std::int64_t* denominator) {
  // A null document reports a default-constructed time.
  PutTime(document ? document->time : HostTime(), numerator, denominator);
}

void StartTime(const HostDocumentData* document, std::int64_t* numerator, std::int64_t* denominator) {
  PutTime(document ? document->start : HostTime(), numerator, denominator);
}

void EndTime(const HostDocumentData* document, std::int64_t* numerator, std::int64_t* denominator) {
  PutTime(document ? document->end : HostTime(), numerator, denominator);
}

// Zero for a null document, so callers dividing by the rate must check it.
std::int32_t Fps(const HostDocumentData* document) { return document ? document->fps : 0; }

int AnimateService(HostDocumentData* document, HostThreadData*, int, int) {
  if (!document) return 0;
  return NoThrow([&] {
    Animate(*document);
    return 1;
  });
}

HostViewData* ActiveView(const HostDocumentData* document) {
  // The const_cast lets the table's const-document signature return a writable view.
  return document ? const_cast<HostViewData*>(&document->view) : nullptr;
}

HostNodeData* ActiveRenderSettings(const HostDocumentData* document) {
  return document ? const_cast<SceneTag*>(&document->renderSettings) : nullptr;
}

int RenderSettingsContainer(const HostNodeData* node, HostContainerData* out) {
  // Only a SceneTag node yields its data; any other node kind gives 0.
  const auto* settings = dynamic_cast<const SceneTag*>(node);
  return settings ? CopyContainerOut(settings->data, out) : 0;
}

int DataOfKind(const HostDocumentData* document, std::int32_t kind, HostContainerData* out) {
  if (!document) return 0;
  const auto found = document->dataByKind.find(kind);
  static const HostContainerData none;
  // A kind never stored reads as an empty container, not as a failure.
  return CopyContainerOut(found == document->dataByKind.end() ? none : found->second, out);
}

int StoreDataOfKind(HostDocumentData* document, std::int32_t kind, const HostContainerData* data) {
  if (!document || !data) return 0;
  return NoThrow([&] {
    document->dataByKind[kind] = *data;
    // Counted on each successful store, so the host can tell a store happened even when the data
    // is unchanged.
    ++document->dataStores;
    return 1;
  });
}

int PutPath(const std::string& path, HostFilenameData* out) {
  return NoThrow([&] { return SetFilenamePath(out, path) ? 1 : 0; });
}

int Directory(const HostDocumentData* document, HostFilenameData* out) {
  return document ? PutPath(document->directory, out) : 0;
}

int FileName(const HostDocumentData* document, HostFilenameData* out) {
  return document ? PutPath(document->fileName, out) : 0;
}

}  // namespace

const HostDocumentServices* DocumentFamily() {
  static const HostDocumentServices family = [] {
    SetModellingHandler(RunModellingCommand);
    // The entries are positional, so their order must match the field order of
    // HostDocumentServices; EndTime sits last.
    return HostDocumentServices{
        New, FreeDocument, CopyTo, Polygonized, FirstObject, SetTime, Time, StartTime, Fps,
        AnimateService, ActiveView, ActiveRenderSettings, RenderSettingsContainer, DataOfKind,
        StoreDataOfKind, Directory, FileName, EndTime,
    };
  }();
  return &family;
}

}  // namespace hostapp
