#pragma once
#include "host/abi/Handles.h"
#include "platform/hostapp/SceneObject.h"

namespace hostapp {

// Splits every quad a, b, c, d of a polygon object into a, b, c and a, c, d (triangles stay),
// and renumbers its polygon selections so each still holds what its old polygons became.
void TriangulateObject(SceneObject& object);

// The modelling commands the host answers (221: triangulate a polygon object in place); 1 when
// the command ran, 0 for an unknown command or an object it does not apply to.
int RunModellingCommand(int command, HostDocumentData* document, HostNodeData* object);

}  // namespace hostapp
