/*
 * Forwards view queries to the view family, each answering false or null when the view, the family
 * or the entry is missing.
 */
#include "host/HostView.h"

#include "host/HostServices.h"
#include "host/abi/ViewServices.h"

namespace {
const HostViewServices* Family() { return HostServices().views; }
}  // namespace

namespace HostView {

bool HasSceneCamera(const HostViewData* view) {
  return view && Family() && Family()->HasSceneCamera && Family()->HasSceneCamera(view) != 0;
}

HostNodeData* SceneCamera(const HostViewData* view, const HostDocumentData* document) {
  // Only the view is checked; the document is passed to the host as given, even when null.
  return view && Family() && Family()->SceneCamera ? Family()->SceneCamera(view, document) : nullptr;
}

HostNodeData* EditorCamera(const HostViewData* view) {
  return view && Family() && Family()->EditorCamera ? Family()->EditorCamera(view) : nullptr;
}

}  // namespace HostView
