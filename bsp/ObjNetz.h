#pragma once
#include <cstdint>

#include "bsp/BSPEdge.h"
#include "bsp/BSPPolygon.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/abi/Handles.h"
#include "lines/EdgeLine.h"

class HostAdjacency;

// The lines of a face's edges, made from its corners while its pieces are filed. A face does not
// keep them: nothing after the filing asks for them.
struct NetFaceEdges {
  EdgeLine line[4];  // edge k runs from corner k to the next corner
};

// Lists that collecting reuses from one face to the next instead of making them per edge.
struct NetFaceScratch {
  Stack<LineSegment> mine;
  Stack<LineSegment> theirs;
};

// One host polygon of an object's face net: its edge count, the faces across its edges, and its
// visible pieces, each marked with where it was filed: inside the face, on one of its edges, or
// nowhere. The pieces stay in the caller's list and are read from there.
struct NetFace {
  // Where a piece was filed, besides the edge slots 0 to 3.
  static constexpr std::int8_t kInner = 4;      // not a source piece: inside the face
  static constexpr std::int8_t kBoundary = 5;   // a cut seen edge-on: bounds the visible area only
  static constexpr std::int8_t kUnfiled = -1;   // a source piece on none of the face's edges

  std::int32_t edgeCount = 0;  // 0 for a degenerate polygon, else 3 or 4
  std::int32_t polygonIndex = 0;
  RGBA colour;
  std::int32_t pieceCount = 0;
  const BSPEdge* pieces = nullptr;     // the face's visible pieces, in their order
  const std::int8_t* filed = nullptr;  // per piece: kInner, kBoundary, its edge slot or kUnfiled
  NetFace* neighbour[4] = {nullptr, nullptr, nullptr, nullptr};

  void InitTriangle(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1, const Point4& p2,
                    NetFaceEdges& edges);
  void InitQuad(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1, const Point4& p2,
                const Point4& p3, NetFaceEdges& edges);
  // Files every piece in order into marks (one per piece) and takes the pieces as the face's.
  void AddLines(const Stack<BSPEdge>& list, const NetFaceEdges& edges, std::int8_t* marks);
  // Where a piece is filed: a piece off the polygon's own edges goes inside, or to the boundary
  // when it is a cut along a plane through the eye; a source piece goes to the highest edge it
  // lies on, or nowhere.
  std::int8_t AddLine(const BSPEdge& piece, const NetFaceEdges& edges) const;
  // How many of the face's pieces were filed under slot (an edge slot or kInner).
  std::int32_t CountFiled(std::int32_t slot) const;
  void SetNeighbour(std::int32_t slot, NetFace* face);
  // The highest edge slot whose neighbour is face, or -1.
  std::int32_t FindNeighbourSlot(const NetFace* face) const;

  // A shared hard or crease edge is drawn once: the face with the higher polygon index draws its
  // pieces whole, the lower one only what its neighbour lacks.
  void CollectHardLines(Stack<LineSegment>& out) const;
  void CollectCreaseLines(Stack<LineSegment>& out) const;
  void CollectInnerLines(Stack<LineSegment>& out) const;
  // Inner pieces, then the edge pieces minus those of a same-coloured neighbour, so borders
  // between faces of one colour vanish.
  void CollectLinesSameColor(Stack<LineSegment>& out) const;
  // The border of the face's visible area, for a fill: the inner and boundary pieces in their
  // order, then the edge pieces as CollectLinesSameColor gives them, appended to area; the same
  // without the boundary pieces appended to lines, and the boundary pieces alone to boundary.
  void CollectAreaSameColor(Stack<LineSegment>& area, Stack<LineSegment>& lines,
                            Stack<LineSegment>& boundary, NetFaceScratch& scratch) const;

  // The same, with scratch lists kept by the caller.
  void CollectHardLines(Stack<LineSegment>& out, NetFaceScratch& scratch) const;
  void CollectCreaseLines(Stack<LineSegment>& out, NetFaceScratch& scratch) const;
  void CollectInnerLines(Stack<LineSegment>& out, NetFaceScratch& scratch) const;
  void CollectLinesSameColor(Stack<LineSegment>& out, NetFaceScratch& scratch) const;

 private:
  void CollectFlaggedEdges(std::uint32_t flag, bool skipEmpty, Stack<LineSegment>& out,
                           NetFaceScratch& scratch) const;
  void CollectEdgesSameColor(Stack<LineSegment>& out, NetFaceScratch& scratch) const;
  // The pieces filed under slot, those carrying one of mask's flags (every piece for a zero
  // mask), appended to out in order.
  void AppendFiled(std::int32_t slot, std::uint32_t mask, Stack<LineSegment>& out) const;
};

// The lines of one face colour, in the order the faces were met. Collected for filled areas, a
// group also holds the border of its areas (its lines and the boundary pieces, in the faces'
// order) and those boundary pieces alone, which the fill follows but no line draws.
struct ColorLineGroup {
  RGBA colour;
  Stack<LineSegment> lines;
  Stack<LineSegment> area;
  Stack<LineSegment> boundary;
};

// The face net of one polygon object for one frame: takes the polygon adjacency, attaches the
// visible pieces to faces and face edges, and collects lines by kind and colour.
class ObjNetz {
 public:
  Stack<NetFace> faces;  // indexed by host polygon index

  ObjNetz() = default;
  ObjNetz(const ObjNetz&) = delete;
  ObjNetz& operator=(const ObjNetz&) = delete;

  // object: the host polygon object; polygons: its built polygons (colours by index); points: its
  // world points by point index; pieces: the visible pieces per host polygon index. The faces
  // read their pieces from `pieces` itself, which must stay as it is while the net is in use.
  // built: the adjacency of the object's host polygons over all its host points, where the
  // caller has made it already; otherwise the net makes its own.
  void Build(const HostNodeData* object, const Stack<BSPPolygon*>& polygons,
             const Stack<Point4>& points, const Stack<Stack<BSPEdge>>& pieces,
             const HostAdjacency* built = nullptr);

  void CollectHardLines(Stack<LineSegment>& out) const;
  void CollectInnerLines(Stack<LineSegment>& out) const;
  void CollectCreaseLines(Stack<LineSegment>& out) const;
  void CollectLinesByColor(Stack<ColorLineGroup>& groups) const;
  // The same for filled areas: each group also gets its area border and its boundary pieces
  // (NetFace::CollectAreaSameColor).
  void CollectAreasByColor(Stack<ColorLineGroup>& groups) const;

 private:
  Stack<std::int8_t> filed_;  // where each piece of every face was filed, face after face

  // Room for one mark per piece of the first faceCount entries; false when there is none.
  bool MakeFiledMarks(const Stack<Stack<BSPEdge>>& pieces, std::int32_t faceCount);
  void CollectEach(void (NetFace::*collect)(Stack<LineSegment>&, NetFaceScratch&) const,
                   Stack<LineSegment>& out) const;
};

// The polygon across edge (a, b) of polygon index, or -1.
std::int32_t EdgeNeighbour(std::int32_t index, const HostAdjacency& adjacency, std::int32_t a,
                           std::int32_t b);
