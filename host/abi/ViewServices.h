#pragma once
#include "host/abi/Handles.h"

// View services (table word 28).
struct HostViewServices {
  int (*HasSceneCamera)(const HostViewData* view);
  // The camera object of the document that the view looks through, or null.
  HostNodeData* (*SceneCamera)(const HostViewData* view, const HostDocumentData* document);
  HostNodeData* (*EditorCamera)(const HostViewData* view);  // the view's own camera
};
