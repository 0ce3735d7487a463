#pragma once
#include <cstdint>

#include "bsp/BSPPolygon.h"
#include "bsp/MaterialInfo.h"
#include "bsp/WeldIndex.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/HostAdjacency.h"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"
#include "plugin/ExportSettings.h"

class BSPView;
class HostSelection;
class ShapeBucketList;

// Source names and numbers of the object's console reports ("NO MEMORY: BSPPolyObj <n>").
constexpr std::int32_t kPolyObjPointsFailed = 39;
constexpr std::int32_t kPolyObjSelectionFailed = 47;
constexpr std::int32_t kPolyObjNormalsFailed = 93;
constexpr std::int32_t kPolyObjAdjacencyFailed = 98;

// One visible polygon object of the frame's polygonized scene: its own settings (with its
// line-style tag applied), its points in world space, its materials, and the planar, coloured,
// eye-facing polygons built from its host polygons. The copies of those polygons go through the
// beam tree; the visible fragments come back into `visible`.
class BSPPolyObj : public HostAllocated {
 public:
  ExportSettings settings;             // the export's, with the object's line style
  HostNodeData* hostObject = nullptr;  // in the frame's polygonized copy
  Stack<BSPPolygon> visible;           // visible fragments, from the second pass
  Stack<BSPPolygon*> polygons;         // owned; they keep their place until destruction
  Stack<MaterialInfo*> materials;      // owned; the first applies to all polygons
  Stack<Point4> points;                // world points in host order, w = 1
  DVector bboxMin{9e18, 9e18, 9e18};
  DVector bboxMax{-9e18, -9e18, -9e18};
  std::int32_t bboxValid = 0;
  HostSelection* overlapped = nullptr;  // host polygons the first pass marked; null on failure
  std::int32_t index = 0;               // place in the renderer's object list
  Stack<WeldIndexEntry> weldIndex;      // only while points are welded
  // The host polygons' adjacency, made by the listing and kept for the face net of the same
  // frame; left unbuilt when the listing could not take every host point.
  HostAdjacency hostAdjacency;

  BSPPolyObj(HostNodeData* object, const ExportSettings& exportSettings);
  ~BSPPolyObj();
  BSPPolyObj(const BSPPolyObj&) = delete;
  BSPPolyObj& operator=(const BSPPolyObj&) = delete;

  // Lists the object's polygons and pushes a copy of each (source = the listed one) onto out.
  void BuildPolygons(Stack<BSPPolygon>& out, BSPView* view);
  // BuildPolygons without the copies: fills the polygon list and gives the edges their beam
  // planes. False when the copies would not be made: a cancel, or nothing could be listed.
  bool ListPolygons(BSPView* view);
  // The beam planes of every listed polygon's edges, shared edges agreeing with earlier ones.
  void ComputeEdgePlanes(BSPView* view);
  // 1 when the two world boxes overlap or touch.
  std::int32_t BoxesOverlap(const DVector& otherMin, const DVector& otherMax) const;
  std::int32_t BoxesOverlap(const BSPPolyObj& other) const {
    return BoxesOverlap(other.bboxMin, other.bboxMax);
  }
  // The line-style tag of the object or its nearest ancestor replaces the line style.
  void ApplyExporterTag();

  // Materials.
  void CollectMaterials();
  MaterialInfo* MaterialForPolygon(std::int32_t polygonIndex) const;

  // Edge flags and quad triangulation while building host polygon i, with the polygons across
  // its edges already looked up (nb, or across in edge order; -1 for none), so that the building
  // loop looks each edge up once for all three. normals holds the unit normal of every host
  // polygon, and limit is CreaseLimit().
  float CreaseLimit() const;
  // Sets EdgeCrease when the unit normals u1 and u2 make at least the crease angle, else clears it.
  void TestCrease(BSPEdge& edge, const DVector& u1, const DVector& u2, float limit) const;
  // A border edge (nb -1) keeps its crease flag.
  void MarkCreaseEdge(std::int32_t nb, std::int32_t i, const Stack<DVector>& normals, float limit,
                      BSPEdge& edge) const;
  // Hard, unless merging coplanar neighbours and the one across is nearly coplanar.
  void MarkHardEdge(std::int32_t nb, std::int32_t i, const Stack<DVector>& normals,
                    BSPEdge& edge) const;
  // 1 with the quad split into t1 and t2 along the diagonal that suits its neighbours best; 0
  // when it is planar (or not a quad) and stays whole.
  std::int32_t TriangulateQuad(const BSPPolygon& quad, BSPPolygon& t1, BSPPolygon& t2,
                               const PolygonCorners& corners, const Stack<DVector>& normals,
                               const std::int32_t across[4], float creaseLimit) const;

  // Point welding.
  void BuildWeldIndex();
  void FreeWeldIndex();

  // Second visibility pass: fills `visible`.
  void CollectVisible(BSPView* view);

  // Destroys every listed polygon and empties the list.
  void ReleasePolygons();

  // Fragment merging and output by render style.
  void GroupFragments(Stack<Stack<BSPEdge>>& out);
  void MergeFragments(Stack<BSPEdge>& pieces, const Stack<Point4>& corners);
  void EmitOutlines(ShapeBucketList& buckets);
  void EmitOutlinesAndInner(ShapeBucketList& buckets);
  void EmitColorLines(ShapeBucketList& buckets);
  void EmitFilled(ShapeBucketList& buckets);

 private:
  // ListPolygons up to the edge planes: the polygon list filled from the host polygons.
  bool ListHostPolygons(BSPView* view);
  // The steps of ListHostPolygons. The normals of the n host polygons of data (zero for one
  // whose first two corners agree).
  void FillNormals(const std::int32_t* data, std::int32_t n, Stack<DVector>& normals) const;
  // Host polygon i, coloured by its material, its edges flagged against the polygons across
  // them, with its corners.
  BSPPolygon MakeHostPolygon(const PolygonCorners& c, std::int32_t i, const std::int32_t across[4],
                             const Stack<DVector>& normals, float creaseLimit);
  // Lists p when it faces the eye, or reversed when back faces are kept.
  // False when the polygon was dropped for turning its back to the eye.
  bool ListIfFacing(BSPPolygon& p, const BSPView& view, bool dropsBackFaces);
};

// 1 when the object carries the exporter's line-style tag, which is then read into settings.
std::int32_t FindExporterTag(const HostNodeData* object, ExportSettings& settings);
