#pragma once
#include <cstdint>

#include "host/HostContainer.h"
#include "host/HostFilename.h"
#include "host/abi/HostTime.h"
#include "host/abi/Handles.h"
#include "host/abi/SceneNumbers.h"

// Documents and their render settings. Every operation given a null document answers null, 0,
// false or empty and changes nothing.
namespace HostDocument {

HostDocumentData* Active();              // the host's active document, or null
[[nodiscard]] HostDocumentData* New();                 // an empty document; null when the host has no memory
void Free(HostDocumentData* document);   // documents the plug-in made or was given as copies
// `to` becomes an independent copy of `from`; false when the host cannot make it.
[[nodiscard]] bool CopyTo(const HostDocumentData* from, HostDocumentData* to, int flags = 1);
// A new copy in which every primitive is a polygon object; the caller frees it. Null on failure.
[[nodiscard]] HostDocumentData* PolygonizedCopy(const HostDocumentData* document);
HostNodeData* FirstObject(const HostDocumentData* document);

void SetTime(HostDocumentData* document, const HostTime& time);
HostTime Time(const HostDocumentData* document);
HostTime StartTime(const HostDocumentData* document);
// The end of the document's own frame range; false when the host does not give it.
[[nodiscard]] bool EndTime(const HostDocumentData* document, HostTime& end);
std::int32_t Fps(const HostDocumentData* document);
[[nodiscard]] bool Animate(HostDocumentData* document, HostThreadData* thread, int flags, int mode);

HostViewData* ActiveView(const HostDocumentData* document);
HostNodeData* ActiveRenderSettings(const HostDocumentData* document);
HostContainer RenderSettingsContainer(const HostNodeData* renderSettings);  // a copy

// A copy of the document's data of that kind (empty when it has none); `copied` tells whether
// the copy is whole, so a caller that stores it back never stores a half copy.
HostContainer DataOfKind(const HostDocumentData* document, std::int32_t kind, bool* copied = nullptr);
[[nodiscard]] bool StoreDataOfKind(HostDocumentData* document, std::int32_t kind, const HostContainer& data);

HostFilename Directory(const HostDocumentData* document);
HostFilename FileName(const HostDocumentData* document);
// The same into `name`; false when the host could not give it (no memory, no document).
[[nodiscard]] bool Directory(const HostDocumentData* document, HostFilename& name);
[[nodiscard]] bool FileName(const HostDocumentData* document, HostFilename& name);

}  // namespace HostDocument
