#include "bsp/BSPPolyObj.h"

#include <algorithm>
#include <new>
#include <utility>

#include "bsp/BSPView.h"
#include "bsp/NoMemoryReport.h"
#include "bsp/TurnedAway.h"
#include "export/DrawCensus.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostAdjacency.h"
#include "host/HostGeneral.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "host/HostTag.h"
#include "plugin/LineStyleTag.h"

namespace {

constexpr const char* kSource = "BSPPolyObj";

// Listed polygons live in host memory, so that running out of it is an ordinary, reported path.
// p is the caller's to throw away: the listed polygon takes its edges over.
BSPPolygon* NewPolygon(BSPPolygon&& p) {
  void* block = HostAlloc(sizeof(BSPPolygon));
  if (!block) {
    SetOutOfMemory();  // the object would lose the polygon
    return nullptr;
  }
  return ::new (block) BSPPolygon(std::move(p));
}

void DeletePolygon(BSPPolygon*& p) {
  if (!p) return;
  p->~BSPPolygon();
  HostFree(p);
  p = nullptr;
}

// True when all four point indices of each of the n polygons name one of the points.
bool IndicesInRange(const std::int32_t* polygons, std::int32_t n, std::int32_t pointCount) {
  for (std::int64_t k = 0; k < 4 * static_cast<std::int64_t>(n); ++k)
    if (polygons[k] < 0 || polygons[k] >= pointCount) return false;
  return true;
}

BSPEdge SourceEdge(const Point4& from, const Point4& to) {
  BSPEdge e;
  e.from = from;
  e.to = to;
  e.flags = EdgeSource;
  return e;
}

// The four host point indices of polygon i.
PolygonCorners CornersOf(const std::int32_t* data, std::int32_t i) {
  const std::int32_t* q = data + 4 * static_cast<std::int64_t>(i);
  return PolygonCorners{q[0], q[1], q[2], q[3]};
}

// Polygon i of owner, its edges made from the world points w in corner order; markEdge(k, edge)
// flags edge k.
template <typename MarkEdge>
BSPPolygon PolygonOfCorners(const Point4* w, const PolygonCorners& c, BSPPolyObj* owner,
                            std::int32_t i, RGBA colour, MarkEdge&& markEdge) {
  BSPEdge e0 = SourceEdge(w[c.a], w[c.b]), e1 = SourceEdge(w[c.b], w[c.c]);
  markEdge(0, e0);
  markEdge(1, e1);
  if (c.IsTriangle()) {
    BSPEdge e2 = SourceEdge(w[c.c], w[c.a]);
    markEdge(2, e2);
    return BSPPolygon::FromTriangle(e0, e1, e2, owner, i, colour);
  }
  BSPEdge e2 = SourceEdge(w[c.c], w[c.d]), e3 = SourceEdge(w[c.d], w[c.a]);
  markEdge(2, e2);
  markEdge(3, e3);
  return BSPPolygon::FromQuad(e0, e1, e2, e3, owner, i, colour);
}

}  // namespace

BSPPolyObj::BSPPolyObj(HostNodeData* object, const ExportSettings& exportSettings)
    : hostObject(object) {
  ExportSettings::Assign(settings, exportSettings);
  CollectMaterials();
  ApplyExporterTag();

  float m[12];
  (void)HostObject::GlobalMatrix(object, m);  // zeros for a node without one
  const DMatrix matrix = DMatrix::FromFloats(m);
  const auto* raw = static_cast<const float*>(HostObject::TagData(object, kHostTagPoints));
  const std::int32_t n = raw ? std::max(0, HostObject::TagDataCount(object, kHostTagPoints)) : 0;
  points.SetCount(n);
  if (points.count < n) ReportNoMemory(kSource, kPolyObjPointsFailed);
  for (std::int32_t i = 0; i < points.count; ++i) {
    const float* p = raw + 3 * static_cast<std::int64_t>(i);
    const DVector w = matrix.ApplyToPoint(DVector(p[0], p[1], p[2]));
    points.data[i] = Point4::Make(w.x, w.y, w.z, 1.0);
    bboxValid = 1;
    bboxMin = DVector(std::min(bboxMin.x, w.x), std::min(bboxMin.y, w.y), std::min(bboxMin.z, w.z));
    bboxMax = DVector(std::max(bboxMax.x, w.x), std::max(bboxMax.y, w.y), std::max(bboxMax.z, w.z));
  }

  overlapped = HostSelection::Alloc();
  if (!overlapped) ReportNoMemory(kSource, kPolyObjSelectionFailed);
}

BSPPolyObj::~BSPPolyObj() {
  ReleasePolygons();
  HostSelection::Free(overlapped);
  for (std::int32_t i = 0; i < materials.count; ++i) MaterialInfo::Release(materials.data[i]);
}

void BSPPolyObj::ReleasePolygons() {
  for (std::int32_t i = 0; i < polygons.count; ++i) DeletePolygon(polygons.data[i]);
  polygons.Clear();
}

void BSPPolyObj::ApplyExporterTag() {
  for (const HostNodeData* at = hostObject; at; at = HostListNode::Parent(at)) {
    if (FindExporterTag(at, settings)) return;
  }
}

std::int32_t FindExporterTag(const HostNodeData* object, ExportSettings& settings) {
  const HostNodeData* tag = FindLineStyleTag(object);
  if (!tag) return 0;
  ReadLineStyleTag(tag, settings);
  return 1;
}

std::int32_t BSPPolyObj::BoxesOverlap(const DVector& otherMin, const DVector& otherMax) const {
  return bboxMin.x <= otherMax.x && bboxMax.x >= otherMin.x && bboxMin.y <= otherMax.y &&
                 bboxMax.y >= otherMin.y && bboxMin.z <= otherMax.z && bboxMax.z >= otherMin.z
             ? 1
             : 0;
}

void BSPPolyObj::BuildPolygons(Stack<BSPPolygon>& out, BSPView* view) {
  if (!ListPolygons(view)) return;
  out.MakeRoom(polygons.count);
  for (std::int32_t i = 0; i < polygons.count; ++i) {
    BSPPolygon copy(*polygons.data[i]);
    copy.source = polygons.data[i];
    out.Push(std::move(copy));
  }
}

namespace {

// Whether every corner lies outside one plane of the view's frustum, so that none of the polygon
// can be in view.
bool IsWhollyOutOfView(const Point4* points, const PolygonCorners& c, const BSPView& view) {
  const std::int32_t corners[4] = {c.a, c.b, c.c, c.IsTriangle() ? c.c : c.d};
  for (std::int32_t k = 0; k < view.frustum.count; ++k) {
    const Point4& plane = view.frustum.data[k].plane;
    bool outside = true;
    for (std::int32_t id : corners) outside = outside && PlaneValueAtPoint(plane, points[id]) > 0.0;
    if (outside) return true;
  }
  return false;
}

}  // namespace

// The host polygons' normals are given back before the edge planes' adjacency is built, which can
// then take over their memory.
bool BSPPolyObj::ListPolygons(BSPView* view) {
  if (!ListHostPolygons(view)) return false;
  ComputeEdgePlanes(view);
  return true;
}

bool BSPPolyObj::ListHostPolygons(BSPView* view) {
  if (!hostObject || !view) return false;
  // Indices are checked against the points actually held, so a short point stack cannot be read
  // past its end.
  const std::int32_t hostPoints = HostObject::TagDataCount(hostObject, kHostTagPoints);
  const std::int32_t pointCount = std::min(points.count, std::max(0, hostPoints));
  const auto* data =
      static_cast<const std::int32_t*>(HostObject::TagData(hostObject, kHostTagPolygons));
  const std::int32_t n =
      data ? std::max(0, HostObject::TagDataCount(hostObject, kHostTagPolygons)) : 0;

  Stack<DVector> normals;
  normals.SetCount(n);
  if (normals.count < n) {
    ReportNoMemory(kSource, kPolyObjNormalsFailed);
    return false;
  }
  // Built over every host point, the adjacency is the one the face net needs too.
  HostAdjacency partial;
  HostAdjacency& adjacency = pointCount == hostPoints ? hostAdjacency : partial;
  if (!adjacency.Build(pointCount, data, n)) {
    ReportNoMemory(kSource, kPolyObjAdjacencyFailed);
    // With every index in range only memory can have been short. The object then contributes
    // nothing, and the frame must not pass for complete.
    if (IndicesInRange(data, n, pointCount)) SetOutOfMemory();
    return false;
  }
  FillNormals(data, n, normals);

  const float creaseLimit = CreaseLimit();
  const bool dropsBackFaces = settings.faceMode != kFaceModeKeepBack;
  // Counted for the word on an export that draws nothing. Whether a polygon turned away lies in
  // view matters only while nothing of the export has: that says whether turning the faces
  // would show anything.
  DrawCensus census;
  const bool placeTurnedAway = CensusTotals().inView == 0;
  for (std::int32_t i = 0; i < n; ++i) {
    if (i % 100 == 0) ProgressPoll();
    if (i % 1000 == 0 && BreakRequested(&settings)) return false;
    const PolygonCorners c = CornersOf(data, i);
    if (c.a == c.b) continue;
    // About half of a closed mesh faces away; what would be dropped need not be made first.
    if (dropsBackFaces && IsClearlyTurnedAway(points.data, c, view->eye)) {
      ++(placeTurnedAway && IsWhollyOutOfView(points.data, c, *view) ? census.outOfView : census.turnedAway);
      continue;
    }

    // The polygons across the edges, in edge order, looked up once for the edge flags and the
    // triangulation.
    const std::int32_t across[4] = {
        NeighbourAcrossEdge(i, adjacency, c.a, c.b), NeighbourAcrossEdge(i, adjacency, c.b, c.c),
        NeighbourAcrossEdge(i, adjacency, c.c, c.IsTriangle() ? c.a : c.d),
        c.IsTriangle() ? -1 : NeighbourAcrossEdge(i, adjacency, c.d, c.a)};
    BSPPolygon polygon = MakeHostPolygon(c, i, across, normals, creaseLimit);
    if (!view->ReachesIntoFrustum(polygon)) {
      ++census.outOfView;
      continue;
    }

    BSPPolygon t1, t2;
    bool listed = false;
    if (!c.IsTriangle() &&
        TriangulateQuad(polygon, t1, t2, c, normals, across, creaseLimit)) {
      listed = ListIfFacing(t1, *view, dropsBackFaces);
      listed = ListIfFacing(t2, *view, dropsBackFaces) || listed;
    } else {
      listed = ListIfFacing(polygon, *view, dropsBackFaces);
    }
    ++(listed ? census.inView : census.turnedAway);
  }
  CensusAdd(census);

  return true;
}

// The normals are the planes of the polygons' edge loops; no polygon needs to be made for them.
void BSPPolyObj::FillNormals(const std::int32_t* data, std::int32_t n, Stack<DVector>& normals) const {
  for (std::int32_t i = 0; i < n; ++i) {
    const PolygonCorners c = CornersOf(data, i);
    if (c.a == c.b) continue;
    const std::int32_t ids[4] = {c.a, c.b, c.c, c.d};
    const std::int32_t corners = c.IsTriangle() ? 3 : 4;
    BSPEdge loop[4];
    for (std::int32_t k = 0; k < corners; ++k)
      loop[k] = SourceEdge(points.data[ids[k]], points.data[ids[(k + 1) % corners]]);
    normals.data[i] = Normalize(XYZ(BSPPolygon::PlaneOfLoop(loop, corners)));
  }
}

BSPPolygon BSPPolyObj::MakeHostPolygon(const PolygonCorners& c, std::int32_t i,
                                       const std::int32_t across[4], const Stack<DVector>& normals,
                                       float creaseLimit) {
  const std::int32_t creases = settings.lineStyle.creases;
  auto markEdge = [&](std::int32_t k, BSPEdge& edge) {
    if (creases) MarkCreaseEdge(across[k], i, normals, creaseLimit, edge);
    MarkHardEdge(across[k], i, normals, edge);
  };
  const MaterialInfo* material = MaterialForPolygon(i);
  const FVector rgb = material ? material->ColourPlusLuminance() : FVector(0.5f, 0.5f, 0.5f);
  RGBA colour;
  colour.r = ColourByte(rgb.x);
  colour.g = ColourByte(rgb.y);
  colour.b = ColourByte(rgb.z);

  BSPPolygon polygon = PolygonOfCorners(points.data, c, this, i, colour, markEdge);
  polygon.corners = c;
  return polygon;
}

bool BSPPolyObj::ListIfFacing(BSPPolygon& p, const BSPView& view, bool dropsBackFaces) {
  if (!view.IsEyeInFront(p.plane)) {
    if (dropsBackFaces) return false;
    p.Flip();
  }
  BSPPolygon* listed = NewPolygon(std::move(p));
  if (!listed) return true;
  const std::int32_t before = polygons.count;
  polygons.Push(listed);
  // A list that cannot grow drops the polygon rather than leaking it.
  if (polygons.count == before) DeletePolygon(listed);
  return true;
}

void BSPPolyObj::ComputeEdgePlanes(BSPView* view) {
  if (polygons.count == 0) return;
  auto* table = static_cast<std::int32_t*>(
      HostAlloc(16 * static_cast<std::size_t>(polygons.count)));
  if (!table) {
    SetOutOfMemory();
    return;
  }
  for (std::int32_t j = 0; j < polygons.count; ++j) {
    const PolygonCorners& c = polygons.data[j]->corners;
    std::int32_t* q = table + 4 * static_cast<std::int64_t>(j);
    q[0] = c.a;
    q[1] = c.b;
    q[2] = c.c;
    q[3] = c.d;
  }
  {
    HostAdjacency adjacency;
    const bool built = adjacency.Build(points.count, table, polygons.count);
    if (!built) SetOutOfMemory();  // the polygons would have no edge planes
    if (built) {
      for (std::int32_t j = 0; j < polygons.count; ++j) {
        if (j % 1000 == 0) ProgressPoll();
        polygons.data[j]->ComputeEdgePlanes(view, adjacency, j, polygons);
      }
    }
  }
  HostFree(table);
}
