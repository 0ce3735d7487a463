#pragma once
#include <cstdint>

#include "export/DrawCensus.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/HostMemory.h"
#include "host/HostString.h"
#include "host/abi/Handles.h"
#include "plugin/ExportSettings.h"
#include "raster/ViewClip.h"

class CoverageMask;
class HFObject;
class HostAdjacency;
class HostSelection;
class ZBuffer;
struct LightRecord;
struct MaterialInfo;

// One polygon object of the frame as the raster styles draw it: its triangles in double
// precision, the points projected to the screen, the marks of what lies outside the view or
// faces away from the camera, unit face normals, the data for smooth (Phong) corner normals,
// the polygon neighbours and the materials. Made per frame by the frame converter from the
// frame's private polygonized copy (Build triangulates the object in place), projected once all
// records exist, then drawn by the depth and colour passes. Worker thread only.
//
// Screen space: x to the right from 0 to the raster width, y downwards from 0 to the raster
// height; depth is the camera-space z, positive in front of the eye.
class MeshRecord : public HostAllocated {
 public:
  HostNodeData* object = nullptr;           // triangulated in place by Build
  DVector* points = nullptr;                // pointCount, object space; owned
  const std::int32_t* polygons = nullptr;   // the host's array: a, b, c, d per polygon
  // pointCount: object-space points until ProjectAndCull, then (screen x, screen y, depth).
  DVector* projected = nullptr;
  std::int32_t pointCount = 0;
  std::int32_t polygonCount = 0;
  HostSelection* markedPoints = nullptr;    // behind the eye or outside the screen
  HostSelection* backFaces = nullptr;
  HostSelection* culledPolygons = nullptr;  // wholly outside the view
  DVector* faceNormals = nullptr;           // polygonCount, world space; (0, 0, 0) if degenerate
  ZBuffer* zbuffer = nullptr;               // the converter's raster, not owned
  HostNodeData* camera = nullptr;
  DMatrix objectMatrix;                     // object space to world space
  DMatrix inverseCamera;                    // world space to camera space
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  float projectionScale = 0.0f;             // focal length × raster width / aperture
  std::int32_t hasPhong = 0;
  float phongCos = 0.0f;                    // -1 for a Phong angle of exactly 0
  HostAdjacency* adjacency = nullptr;       // owned
  Stack<MaterialInfo*> materials;           // lookup order; the records are owned
  Stack<LightRecord*>* lights = nullptr;    // the converter's lights, not owned
  CoverageMask* coverageMask = nullptr;     // the converter's mask, not owned
  ExportSettings settings;                  // an owned copy
  // Build's answer, kept by the frame converter: a record that was not built whole is destroyed
  // at the end of the frame without being projected, drawn or traced.
  std::int32_t built = 0;

  // Every handle null, both counts 0, identity matrices, no materials, default settings.
  MeshRecord() = default;
  ~MeshRecord();
  MeshRecord(const MeshRecord&) = delete;
  MeshRecord& operator=(const MeshRecord&) = delete;

  // Fills the record from the object (triangulating it in place). 1, or 0 at the first
  // allocation that fails; what was allocated stays with the record until its destruction.
  std::int32_t Build(HostNodeData* object, HostNodeData* camera, ZBuffer* zbuffer,
                     Stack<LightRecord*>* lights, CoverageMask* coverageMask,
                     const ExportSettings& settings);
  // Projects every point into `projected` and fills markedPoints and culledPolygons. Once,
  // after Build.
  void ProjectAndCull();
  void CullBackFaces();
  // How many polygons ProjectAndCull found wholly out of view, how many of the rest
  // CullBackFaces dropped, and how many are left in view.
  DrawCensus FaceCensus() const;

  // The material that shades the polygon: the last record whose selection holds it, else the
  // last record; null only for an empty list.
  MaterialInfo* MaterialForPolygon(std::int32_t polygon) const;
  // The normals to shade corners a, b, c with: the face normal, or with a Phong tag the unit
  // sum of the face normals around the corner that lie within the Phong angle.
  void VertexNormals(std::int32_t polygon, DVector& nA, DVector& nB, DVector& nC) const;
  // The other polygon on edge a-b, or -1.
  std::int32_t NeighbourAcrossEdge(std::int32_t polygon, std::int32_t a, std::int32_t b) const;

  std::int32_t CollectMaterialInfos();
  // The last unrestricted texture tag of the object, else of the nearest parent that has one.
  static HostNodeData* FindInheritedTextureTag(const HostNodeData* object);
  // The object's first polygon-selection tag whose name (data key 1000) is `name`.
  HostNodeData* FindPolygonSelectionTag(const HostString& name) const;

  // Depth pass: writes depth and the object's identity at every pixel centre that a front
  // triangle owns (ScanConversion.cpp tells which).
  void DrawDepthIds();
  // The depth samples of one row span: the pixel centres from x1 up to (not including) x2 on
  // row y, with the depth interpolated with perspective between the ends' depths z1 and z2.
  void DrawDepthSpan(double x1, double x2, double y, double z1, double z2);
  // Colour passes of the three cartoon styles; the span functions shade the samples of one
  // row span as DrawDepthSpan places them, with the positions and normals of its ends.
  void DrawShadedQuantized();
  void DrawShadedSnappedNormal();
  void DrawShadedTwoTone();
  void ShadeSpanQuantized(double x1, double x2, double y, double z1, double z2, const DVector& p1,
                          const DVector& p2, const DVector& n1, const DVector& n2,
                          const MaterialInfo& material);
  void ShadeSpanSnappedNormal(double x1, double x2, double y, double z1, double z2,
                              const DVector& p1, const DVector& p2, const DVector& n1,
                              const DVector& n2, const MaterialInfo& material,
                              const DVector& centre, const LightRecord& light);
  void ShadeSpanTwoTone(double x1, double x2, double y, double z1, double z2, const DVector& p1,
                        const DVector& p2, const DVector& n1, const DVector& n2,
                        const MaterialInfo& material, const DVector& centre,
                        const LightRecord& light);

  // Silhouette lines (a front triangle's edge without a front neighbour) and crease lines (an
  // edge between two front triangles whose normals differ by at least the crease angle), cut to
  // their visible runs against the depth raster, chained, and appended as one-pixel line shapes
  // in the settings' line colour. Silhouettes also skip and then fill the coverage mask.
  void CollectSilhouetteEdges(Stack<HFObject*>& shapes);
  void CollectCreaseEdges(Stack<HFObject*>& shapes);
  void AddSilhouetteEdge(std::int32_t polygon, std::int32_t a, std::int32_t b, Stack<LineSegment>& out);
  void AddCreaseEdge(std::int32_t polygon, std::int32_t a, std::int32_t b, Stack<LineSegment>& out);
  // Appends the visible runs of P-Q (screen x, screen y, depth), sampled once per pixel of its
  // 2-D length; a run ends at its first hidden sample.
  void ClipSegmentToVisible(const DVector& p, const DVector& q, Stack<LineSegment>& out) const;

  // The clip of what is drawn against the near plane and the sides of the view.
  ViewClip Clip() const;
  // Point i in camera space, as the projection computes it.
  DVector CameraPoint(std::int32_t i) const;
  // The edge a-b on the screen (screen x, y, depth), clipped to the view where it reaches
  // behind the near plane or far off the frame; false when nothing of it is in view.
  bool EdgeInView(std::int32_t a, std::int32_t b, DVector& p, DVector& q) const;

  // The mean of the object-space points in world space; (0, 0, 0) without points.
  DVector Centre() const;
  // Of the lights, the one nearest the centre (the earlier of equal distances); null for none.
  const LightRecord* NearestLight(const DVector& centre) const;

 private:
  enum class ColourRule { Quantized, SnappedNormal, TwoTone };
  void DrawShaded(ColourRule rule);
  // Runs the edge test on the three edges of every front polygon; false for a record that
  // was never projected.
  using EdgeTest = void (MeshRecord::*)(std::int32_t, std::int32_t, std::int32_t, Stack<LineSegment>&);
  bool CollectEdges(EdgeTest test, Stack<LineSegment>& pieces);
  bool IsDrawn(std::int32_t polygon) const;
};
