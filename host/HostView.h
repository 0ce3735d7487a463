#pragma once
#include "host/abi/Handles.h"

// Views and the cameras they look through.
namespace HostView {

bool HasSceneCamera(const HostViewData* view);
// The document's camera object the view uses, or null.
HostNodeData* SceneCamera(const HostViewData* view, const HostDocumentData* document);
HostNodeData* EditorCamera(const HostViewData* view);  // the view's own camera

}  // namespace HostView
