#pragma once
#include <cstdint>

#include "bsp/BSPPolygon.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

struct ExportSettings;
class BSPPolyObj;
class BSPTree;
class ShapeBucketList;

// The frame's list of polygon objects, in the renderer's order; an object's index is its place.
using BSPObjectList = Stack<BSPPolyObj*>;

// The camera of the hidden-surface renderer for one frame: the world-to-camera transform, the eye,
// the projection scale and the five clip polygons of the view frustum. The projection divides by
// depth in every style; the camera's own projection type and zoom play no part.
class BSPView : public HostAllocated {
 public:
  std::int32_t width = 0;   // movie width in pixels
  std::int32_t height = 0;  // movie height in pixels
  ExportSettings* settings = nullptr;  // not owned; asked for a cancel
  Point4 eye;                          // camera position in the world, w = 1
  HostNodeData* camera = nullptr;      // the camera last set; not owned
  DMatrix worldToCamera;               // the inverse of the camera's global matrix
  float scale = 0.0f;                  // focal length × width / aperture, pixels
  Stack<BSPPolygon> frustum;           // camera plane, right, left, top, bottom
  // The beam tree's insertions so far: they poll the progress meter at every 16th, as one takes
  // far less time than the meter's interval and a poll reads the host's clock.
  std::uint32_t insertions = 0;

  BSPView(std::int32_t width, std::int32_t height, ExportSettings* settings);
  ~BSPView() = default;
  BSPView(const BSPView&) = delete;
  BSPView& operator=(const BSPView&) = delete;

  // Eye, transform, scale and frustum from the camera's global matrix, focus and aperture.
  void SetCamera(HostNodeData* camera);
  // The five frustum polygons from the stored camera; their normals point out of the view.
  void BuildFrustum();

  // The screen area of the polygon's first three or four corners, the sort key of the beam tree.
  float ProjectedArea(const BSPPolygon& polygon) const;
  // 1 when the eye lies on the plane's front side or in it.
  std::int32_t IsEyeInFront(const Point4& plane) const;
  // The vector from the eye to the point.
  DVector FromEye(const Point4& point) const;
  // The beam plane through the eye and the edge, its inside toward the polygon whose centre is
  // given; 0 (out untouched) when neither the edge nor the centre gives a direction off the line.
  std::int32_t EdgePlane(const BSPEdge& edge, const Point4& centre, Point4& out) const;
  // Whether plane, a plane through the edge and the eye, faces the way EdgePlane's would for the
  // edge, found without making that plane: 1 it does, -1 it faces the other way, 0 when this
  // cannot be told for certain (the edge nearly in line with the eye, or a plane that hardly
  // meets the edge's own normal) and EdgePlane must decide.
  std::int32_t TurnOfEdgePlane(const BSPEdge& edge, const Point4& plane) const;
  // EdgePlane stored as the edge's beam plane; the edge is left as it was on 0.
  std::int32_t SetEdgePlane(BSPEdge& edge, const Point4& centre) const;

  // The part of the polygon inside the frustum, clipped from frustum polygon `first` on: 1 with
  // it in out, 0 (out untouched) when nothing is inside.
  std::int32_t ClipToFrustum(BSPPolygon& polygon, BSPPolygon& out, std::int32_t first);
  // ClipToFrustum from the first frustum polygon for its answer alone: the polygon's edges are
  // marked as there, but the inside part is made only where it takes a cut.
  std::int32_t ReachesIntoFrustum(BSPPolygon& polygon);
  // ClipToFrustum from the first frustum polygon, the inside part appended to out: the part is
  // made in out's new last slot, so it is not copied once more on the way. With `take` the
  // polygon is about to be thrown away and a part that is all of it takes over its edges. 1 when
  // a part was appended; 0 when nothing is inside or out cannot grow.
  std::int32_t ClipOnto(BSPPolygon& polygon, Stack<BSPPolygon>& out, bool take = false);
  // The inside part of a copy of each listed polygon (source = the listed one), from the last
  // polygon to the first, appended to clipped: what pushing the copies onto a stack, popping
  // them one by one and appending each inside part gives, with each copy made right in its slot.
  void ClipListed(const Stack<BSPPolygon*>& listed, Stack<BSPPolygon>& clipped);

  // Wire frame: each polygon's inside part goes to its owner's visible stack, then the stack is
  // cleared (left untouched after a cancel).
  void ClipAll(Stack<BSPPolygon>& polygons);
  // Every collected line to screen pixels.
  void Project(ShapeBucketList& buckets);
  // Frees the pass-1 tree (as made by BuildBeamTree, whole: BSPTree::ClearWhole), then runs the
  // second visibility pass of every object.
  void CollectVisible(BSPTree& root, BSPObjectList& objects);

 private:
  // out null: only the answer is wanted.
  std::int32_t ClipFrom(BSPPolygon& polygon, BSPPolygon* out, std::int32_t first, bool take);
};

// The absolute area of the triangle of the three points' x and y, rounded to float.
float TriangleArea(const DVector& a, const DVector& b, const DVector& c);
