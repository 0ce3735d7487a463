#pragma once
// The first steps of the hidden-surface driver's frame, shared by the stage benchmarks: the
// scene polygonized, the objects collected and welded, their polygons built and clipped.
#include "bsp/BSPPolyObj.h"
#include "bsp/BSPRenderer.h"
#include "bsp/BSPView.h"
#include "host/HostDocument.h"
#include "host/HostView.h"

inline void BuildAndClip(BSPRenderer& renderer, HostDocumentData* document,
                         Stack<BSPPolygon>& clipped) {
  renderer.document = document;
  renderer.polygonized = HostDocument::PolygonizedCopy(document);
  renderer.view->SetCamera(HostView::EditorCamera(HostDocument::ActiveView(document)));
  renderer.CollectObjects(HostDocument::FirstObject(renderer.polygonized), 0);
  renderer.WeldObjects();
  (void)renderer.BuildAndClipPolygons(clipped);
}
