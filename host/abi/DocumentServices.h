#pragma once
#include <cstdint>

#include "host/abi/Handles.h"

// Document and render-settings services (table word 19). Times are seconds as a numerator over a
// positive denominator. Copies go into handles the caller owns; a null document answers null or 0.
struct HostDocumentServices {
  HostDocumentData* (*New)();                       // an empty document; null on failure
  void (*Free)(HostDocumentData* document);
  // `to` becomes a copy of `from` that shares nothing with it. Flags are 1.
  int (*CopyTo)(const HostDocumentData* from, HostDocumentData* to, int flags);
  // A new document in which every primitive is a polygon object; the caller frees it.
  HostDocumentData* (*PolygonizedCopy)(const HostDocumentData* document);
  HostNodeData* (*FirstObject)(const HostDocumentData* document);
  void (*SetTime)(HostDocumentData* document, std::int64_t numerator, std::int64_t denominator);
  void (*Time)(const HostDocumentData* document, std::int64_t* numerator, std::int64_t* denominator);
  void (*StartTime)(const HostDocumentData* document, std::int64_t* numerator, std::int64_t* denominator);
  std::int32_t (*Fps)(const HostDocumentData* document);
  // Sets every animated value at the document's time. The thread and flags are not used here.
  int (*Animate)(HostDocumentData* document, HostThreadData* thread, int flags, int mode);
  HostViewData* (*ActiveView)(const HostDocumentData* document);
  HostNodeData* (*ActiveRenderSettings)(const HostDocumentData* document);
  int (*RenderSettingsContainer)(const HostNodeData* renderSettings, HostContainerData* out);
  int (*DataOfKind)(const HostDocumentData* document, std::int32_t kind, HostContainerData* out);
  int (*StoreDataOfKind)(HostDocumentData* document, std::int32_t kind, const HostContainerData* data);
  int (*Directory)(const HostDocumentData* document, HostFilenameData* out);
  int (*FileName)(const HostDocumentData* document, HostFilenameData* out);
  // The last time of the document's own frame range, from StartTime to here.
  void (*EndTime)(const HostDocumentData* document, std::int64_t* numerator, std::int64_t* denominator);
};
