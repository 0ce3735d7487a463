/*
 * Fills and serves the per-frame record of one polygon object. Build stores its inputs,
 * triangulates the object, copies the host's float points into owned double arrays and builds the
 * neighbour structure, world-space face normals, Phong cosine and material list, returning 0 at
 * the first allocation or mesh check that fails. ProjectAndCull then rewrites projected into
 * screen space and marks what lies out of view, CullBackFaces marks faces turned from the eye, and
 * the census and lookup methods read those arrays and marks.
 */
#include "raster/MeshRecord.h"

#include <cmath>

#include "bsp/MaterialInfo.h"
#include "export/OutOfMemory.h"
#include "export/LightRecord.h"
#include "export/OutOfMemory.h"
#include "host/HostAdjacency.h"
#include "host/HostGeneral.h"
#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "host/HostTag.h"
#include "host/HostTextureTag.h"
#include "raster/ZBuffer.h"

namespace {

constexpr int kCommandTriangulate = 221;
constexpr std::int32_t kPhongAngleKey = 1000;
constexpr std::int32_t kSelectionNameKey = 1000;

// A record that lacks its arrays is not drawn: the frame would lose the object, so the export
// stops after it.
DVector* AllocVectors(std::int32_t count) {
  auto* vectors = static_cast<DVector*>(HostAlloc(static_cast<std::size_t>(count) * sizeof(DVector)));
  if (!vectors) SetOutOfMemory();
  return vectors;
}

// Whether every corner of the polygons names one of the points.
bool CornersInRange(const std::int32_t* polygons, std::int32_t polygonCount, std::int32_t pointCount) {
  // Each polygon holds four indices (a, b, c, d), so 4 × polygonCount entries are checked, counted
  // in 64 bits so the product cannot overflow a 32-bit count.
  for (std::int64_t i = 0; i < 4 * static_cast<std::int64_t>(polygonCount); ++i)
    if (polygons[i] < 0 || polygons[i] >= pointCount) return false;
  return true;
}

DMatrix GlobalMatrixOf(const HostNodeData* node) {
  float m[12];
  (void)HostObject::GlobalMatrix(node, m);  // zeros for a node without one
  return DMatrix::FromFloats(m);
}

}  // namespace

MeshRecord::~MeshRecord() {
  // Each member is freed only when set, so a record that Build left half-filled can be destroyed;
  // every material record is released before the list is cleared.
  if (points) HostFreeAndNull(points);
  if (projected) HostFreeAndNull(projected);
  if (faceNormals) HostFreeAndNull(faceNormals);
  if (markedPoints) HostSelection::Free(markedPoints);
  if (backFaces) HostSelection::Free(backFaces);
  if (culledPolygons) HostSelection::Free(culledPolygons);
  delete adjacency;
  adjacency = nullptr;
  for (std::int32_t i = 0; i < materials.count; ++i) MaterialInfo::Release(materials.data[i]);
  materials.Clear();
}

std::int32_t MeshRecord::Build(HostNodeData* meshObject, HostNodeData* frameCamera,
                               ZBuffer* raster, Stack<LightRecord*>* frameLights,
                               CoverageMask* mask, const ExportSettings& exportSettings) {
  object = meshObject;
  camera = frameCamera;
  zbuffer = raster;
  lights = frameLights;
  coverageMask = mask;
  ExportSettings::Assign(settings, exportSettings);

  const std::int32_t width = zbuffer ? zbuffer->width : 0;
  const std::int32_t height = zbuffer ? zbuffer->height : 0;
  // Halving in double keeps the half pixel of an odd raster: a width of 641 gives 320.5, not 320.
  halfWidth = static_cast<float>(width / 2.0);
  halfHeight = static_cast<float>(height / 2.0);

  objectMatrix = GlobalMatrixOf(object);
  inverseCamera = GlobalMatrixOf(camera).Inverse();
  // A focus of 36 over an aperture of 36 on a 720-pixel raster gives 720, so a camera point at x =
  // 1, z = 2 lands 360 pixels right of centre.
  projectionScale = static_cast<float>(static_cast<double>(HostObject::CameraFocus(camera)) * width /
                                       HostObject::CameraAperture(camera));

  // The host refuses only for want of memory (the object is a polygon object); its polygons
  // would then be read as triangles although they are not.
  if (!HostModellingCommand(kCommandTriangulate, nullptr, object)) SetOutOfMemory();

  const std::int32_t hostPoints = HostObject::TagDataCount(object, kHostTagPoints);
  const std::int32_t hostPolygons = HostObject::TagDataCount(object, kHostTagPolygons);
  const auto* pointData = static_cast<const float*>(HostObject::TagData(object, kHostTagPoints));
  polygons = static_cast<const std::int32_t*>(HostObject::TagData(object, kHostTagPolygons));
  pointCount = pointData && hostPoints > 0 ? hostPoints : 0;
  polygonCount = polygons && hostPolygons > 0 ? hostPolygons : 0;

  if (!(points = AllocVectors(pointCount))) return 0;
  for (std::int32_t i = 0; i < pointCount; ++i)
    points[i] = DVector(pointData[3 * i], pointData[3 * i + 1], pointData[3 * i + 2]);
  if (!(projected = AllocVectors(pointCount))) return 0;
  for (std::int32_t i = 0; i < pointCount; ++i) projected[i] = points[i];

  if (!(markedPoints = HostSelection::Alloc())) return 0;
  if (!(backFaces = HostSelection::Alloc())) return 0;
  if (!(culledPolygons = HostSelection::Alloc())) return 0;
  (void)markedPoints->Clear();  // new sets always clear
  (void)backFaces->Clear();
  (void)culledPolygons->Clear();

  // The neighbour structure is built first: the host refuses a mesh whose point indices lie
  // outside its points, and such a mesh is not drawn at all rather than read out of bounds.
  if (!(adjacency = new HostAdjacency)) {
    SetOutOfMemory();
    return 0;
  }
  // A refusal with no polygons, or with a corner outside the points, returns 0 without counting as
  // out of memory.
  if (!adjacency->Build(pointCount, polygons, polygonCount, 0)) {
    // A mesh that names only its own points is refused only for want of memory.
    if (polygonCount > 0 && CornersInRange(polygons, polygonCount, pointCount)) SetOutOfMemory();
    return 0;
  }

  if (!(faceNormals = AllocVectors(polygonCount))) return 0;
  // Only the first three corners are read, the object being triangulated; the corners go to world
  // space first, so the normal follows any scaling or shear in the object matrix.
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const std::int32_t* p = polygons + 4 * i;
    const DVector a = objectMatrix.ApplyToPoint(points[p[0]]);
    const DVector b = objectMatrix.ApplyToPoint(points[p[1]]);
    const DVector c = objectMatrix.ApplyToPoint(points[p[2]]);
    faceNormals[i] = Normalize(Cross(Minus(b, a), Minus(c, a)));
  }

  hasPhong = 0;
  if (const HostNodeData* phong = HostObject::FindTag(object, kHostTagPhong)) {
    const double angle = HostTag::Data(phong).ReadFloat(kPhongAngleKey, 0.0);
    hasPhong = 1;
    // An angle of 0.5236 radians gives about 0.866, so only neighbours within about 30° of the
    // face are blended; exactly 0 gives -1, which every dot of unit normals passes.
    phongCos = angle == 0.0 ? -1.0f : static_cast<float>(std::cos(angle));
  }

  return CollectMaterialInfos();
}

void MeshRecord::ProjectAndCull() {
  if (!projected || !markedPoints || !culledPolygons) return;
  const std::int32_t width = zbuffer ? zbuffer->width : 0;
  const std::int32_t height = zbuffer ? zbuffer->height : 0;
  for (std::int32_t i = 0; i < pointCount; ++i) {
    // projected[i] is read as an object-space point, so a second call would project screen
    // coordinates again.
    const DVector c = inverseCamera.ApplyToPoint(objectMatrix.ApplyToPoint(projected[i]));
    double x = c.x, y = c.y;
    // Points behind the eye keep their camera x and y undivided; what is drawn through them is
    // clipped in camera space first (ViewClip).
    if (c.z > 0.0) {
      x = projectionScale * c.x / c.z;
      y = projectionScale * c.y / c.z;
    }
    const double sx = halfWidth + x;
    // y is flipped to run downwards: with height 480, halfHeight 240 and a projected y of 100, sy
    // = 480 − 340 = 140.
    const double sy = height - (halfHeight + y);
    projected[i] = DVector(sx, sy, c.z);
    // A point exactly on the raster's edge, sx = width or sy = height, still counts as on screen.
    const bool off = c.z <= 0.0 || sx < 0.0 || sx > width || sy < 0.0 || sy > height;
    if (off && !markedPoints->Select(i)) SetOutOfMemory();
  }
  // A triangle is culled only when all three corners are marked and lie together behind the eye or
  // beyond one side; corners off different sides keep it, as it may still cross the view.
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const std::int32_t* p = polygons + 4 * i;
    if (!markedPoints->IsSelected(p[0]) || !markedPoints->IsSelected(p[1]) ||
        !markedPoints->IsSelected(p[2]))
      continue;
    const DVector& a = projected[p[0]];
    const DVector& b = projected[p[1]];
    const DVector& c = projected[p[2]];
    const bool outside = (a.z <= 0 && b.z <= 0 && c.z <= 0) || (a.x < 0 && b.x < 0 && c.x < 0) ||
                         (a.y < 0 && b.y < 0 && c.y < 0) ||
                         (a.x > width && b.x > width && c.x > width) ||
                         (a.y > height && b.y > height && c.y > height);
    if (outside && !culledPolygons->Select(i)) SetOutOfMemory();
  }
}

ViewClip MeshRecord::Clip() const {
  return ViewClip(zbuffer ? zbuffer->width : 0, zbuffer ? zbuffer->height : 0, halfWidth, halfHeight,
                  projectionScale);
}

DVector MeshRecord::CameraPoint(std::int32_t i) const {
  return inverseCamera.ApplyToPoint(objectMatrix.ApplyToPoint(points[i]));
}

void MeshRecord::CullBackFaces() {
  if (!backFaces || !faceNormals) return;
  // The camera's world position is its global matrix's offset; a face is turned away when its
  // normal points against the direction from its first corner to the eye.
  const DVector eye = GlobalMatrixOf(camera).offset;
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    const DVector a = objectMatrix.ApplyToPoint(points[polygons[4 * i]]);
    const DVector v = Normalize(Minus(eye, a));
    // A degenerate face with normal (0, 0, 0) gives a dot of 0 and is never marked.
    if (Dot(faceNormals[i], v) < 0.0 && !backFaces->Select(i)) SetOutOfMemory();
  }
}

DrawCensus MeshRecord::FaceCensus() const {
  DrawCensus census;
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    // Each polygon is counted once: a polygon both out of view and turned away counts as out of
    // view.
    if (culledPolygons && culledPolygons->IsSelected(i)) ++census.outOfView;
    else if (backFaces && backFaces->IsSelected(i)) ++census.turnedAway;
    else ++census.inView;
  }
  return census;
}

MaterialInfo* MeshRecord::MaterialForPolygon(std::int32_t polygon) const {
  for (std::int32_t i = materials.count - 1; i >= 0; --i)
    if (materials.data[i] && materials.data[i]->AppliesToPolygon(polygon)) return materials.data[i];
  return materials.count > 0 ? materials.data[materials.count - 1] : nullptr;
}

void MeshRecord::VertexNormals(std::int32_t polygon, DVector& nA, DVector& nB, DVector& nC) const {
  // Every corner starts with the flat face normal, which stays without a Phong tag or neighbour
  // structure.
  nA = nB = nC = faceNormals[polygon];
  if (!hasPhong || !adjacency) return;
  const DVector& own = faceNormals[polygon];
  DVector* corners[3] = {&nA, &nB, &nC};
  for (int k = 0; k < 3; ++k) {
    std::int32_t count = 0;
    const std::int32_t* around = adjacency->PointPolygons(polygons[4 * polygon + k], &count);
    if (!around) continue;
    DVector sum;
    for (std::int32_t j = 0; j < count; ++j) {
      const DVector& n = faceNormals[around[j]];
      // Only neighbours within the Phong angle of this face join the sum: with phongCos 0.866 one
      // at 40°, dot about 0.766, is left out.
      if (Dot(n, own) >= static_cast<double>(phongCos)) sum = DVector(sum.x + n.x, sum.y + n.y, sum.z + n.z);
    }
    *corners[k] = Normalize(sum);
  }
}

std::int32_t MeshRecord::NeighbourAcrossEdge(std::int32_t polygon, std::int32_t a,
                                             std::int32_t b) const {
  // Either slot may hold the given polygon or -1; the first other polygon found is returned, and
  // -1 when both slots are empty or hold the polygon itself.
  std::int32_t p = -1, q = -1;
  if (adjacency) adjacency->EdgeNeighbours(a, b, &p, &q);
  if (p != -1 && p != polygon) return p;
  if (q != -1 && q != polygon) return q;
  return -1;
}

HostNodeData* MeshRecord::FindInheritedTextureTag(const HostNodeData* node) {
  return FindUnrestrictedTextureTag(node);
}

HostNodeData* MeshRecord::FindPolygonSelectionTag(const HostString& name) const {
  // Tags are walked in the object's order and the first match wins, so a duplicate name resolves
  // to the earlier tag.
  for (HostNodeData* tag = HostObject::FirstTag(object); tag; tag = HostListNode::Next(tag))
    if (HostListNode::Type(tag) == kHostTagSelection &&
        HostTag::Data(tag).ReadText(kSelectionNameKey).Equals(name))
      return tag;
  return nullptr;
}

std::int32_t MeshRecord::CollectMaterialInfos() {
  std::int32_t result = 1;
  // Appends the record, or releases it when it came without its selection or the list cannot
  // take it. Either way the object is then not drawn.
  auto append = [&](MaterialInfo* record) {
    if (!record || !record->polygons) {
      SetOutOfMemory();  // the record or its selection could not be allocated
      MaterialInfo::Release(record);
      result = 0;
      return;
    }
    const std::int32_t before = materials.count;
    materials.Push(record);
    if (materials.count == before) {
      MaterialInfo::Release(record);
      result = 0;
    }
  };
  auto isStandard = [](const HostNodeData* material) {
    return material && HostListNode::Type(material) == kHostMaterialStandard;
  };

  // The first record, for all polygons, comes from the inherited unrestricted tag when its
  // material is a standard one.
  if (const HostNodeData* tag = FindInheritedTextureTag(object)) {
    const HostNodeData* material = HostTextureTag::Material(tag);
    if (isStandard(material)) {
      MaterialInfo* record = MaterialInfo::Create(material);
      if (record) record->SetAllPolygons(1);
      append(record);
    }
  }
  // The count is also 0 when the inherited record failed to append, so a default record covering
  // all polygons follows that failure too.
  if (materials.count == 0) {
    MaterialInfo* record = new MaterialInfo;
    if (record) record->SetAllPolygons(1);
    else SetOutOfMemory();
    append(record);
  }
  // Restricted tags follow in tag order; one is skipped without a matching selection tag or a
  // standard material, and a record whose selection could not be allocated still reaches append,
  // which releases it.
  for (HostNodeData* tag = HostObject::FirstTag(object); tag; tag = HostListNode::Next(tag)) {
    if (HostListNode::Type(tag) != kHostTagTexture) continue;
    const HostString restriction = HostTag::Data(tag).ReadText(kTextureRestrictionKey);
    if (restriction.Length() == 0) continue;
    const HostNodeData* selection = FindPolygonSelectionTag(restriction);
    const HostNodeData* material = HostTextureTag::Material(tag);
    if (!selection || !isStandard(material)) continue;
    MaterialInfo* record = MaterialInfo::Create(material);
    if (record && record->polygons) {
      if (!HostTag::Selection(selection, *record->polygons)) SetOutOfMemory();
      record->allPolygons = 0;
    }
    append(record);
  }
  return result;
}

DVector MeshRecord::Centre() const {
  if (pointCount <= 0 || !points) return DVector();
  DVector sum;
  for (std::int32_t i = 0; i < pointCount; ++i)
    sum = DVector(sum.x + points[i].x, sum.y + points[i].y, sum.z + points[i].z);
  return objectMatrix.ApplyToPoint(sum / static_cast<double>(pointCount));
}

const LightRecord* MeshRecord::NearestLight(const DVector& centre) const {
  const LightRecord* nearest = nullptr;
  float best = 0.0f;
  for (std::int32_t i = 0; lights && i < lights->count; ++i) {
    const LightRecord* light = lights->data[i];
    if (!light) continue;
    const DVector d = Minus(light->position, centre);
    const float distance = static_cast<float>(std::sqrt(Dot(d, d)));
    // The strict comparison keeps the earlier of equal distances; null entries are skipped, and
    // the distance is compared as a float.
    if (!nearest || distance < best) {
      nearest = light;
      best = distance;
    }
  }
  return nearest;
}
