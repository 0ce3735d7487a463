/*
 * Serves plug-ins a view's scene camera and editor camera; a null view answers 0 or null, and
 * SceneCamera does not use its document argument.
 */
#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFamilies.h"

namespace hostapp {
namespace {

int HasSceneCamera(const HostViewData* view) { return view && view->sceneCamera ? 1 : 0; }

HostNodeData* SceneCamera(const HostViewData* view, const HostDocumentData*) {
  return view ? view->sceneCamera : nullptr;
}

HostNodeData* EditorCamera(const HostViewData* view) {
  return view ? view->editorCamera.get() : nullptr;
}

}  // namespace

const HostViewServices* ViewFamily() {
  static const HostViewServices family = {HasSceneCamera, SceneCamera, EditorCamera};
  return &family;
}

}  // namespace hostapp
