#include "platform/hostapp/ObjectCommands.h"

#include <new>

#include "platform/hostapp/SceneTypes.h"

namespace hostapp {

void TriangulateObject(SceneObject& object) {
  // Everything is built aside first and swapped in at the end, so running out of memory half
  // way leaves the object as it was.
  SceneMesh triangles;
  triangles.polygons = object.mesh.polygons;
  const std::vector<std::int32_t> map = triangles.Triangulate();
  std::vector<std::vector<std::int32_t>> selections;
  for (const auto& tag : object.tags) {
    if (tag->type != kTagSelection) continue;
    std::vector<std::int32_t>& renumbered = selections.emplace_back();
    for (std::int32_t old : tag->polygons) {
      if (old < 0 || old + 1 >= static_cast<std::int32_t>(map.size())) continue;
      for (std::int32_t p = map[old]; p < map[old + 1]; ++p) renumbered.push_back(p);
    }
  }
  object.mesh.polygons.swap(triangles.polygons);
  std::size_t next = 0;
  for (auto& tag : object.tags) {
    if (tag->type == kTagSelection) tag->polygons.swap(selections[next++]);
  }
}

int RunModellingCommand(int command, HostDocumentData*, HostNodeData* node) {
  if (command != kCommandTriangulate || !node || node->type != kObjectPolygon) return 0;
  auto* object = dynamic_cast<SceneObject*>(node);
  if (!object) return 0;
  try {
    TriangulateObject(*object);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

}  // namespace hostapp
