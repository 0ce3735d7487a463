#pragma once
#include <cstdint>

#include "bsp/BSPEdge.h"
#include "bsp/BSPPolygon.h"
#include "foundation/Vectors.h"
#include "foundation/stack"
#include "host/abi/Handles.h"
#include "lines/EdgeLine.h"

// One host polygon of an object's face net: its edges, the visible pieces filed per edge, the
// pieces inside it, and the faces across its edges.
struct NetFace {
  std::int32_t edgeCount = 0;  // 0 for a degenerate polygon, else 3 or 4
  std::int32_t polygonIndex = 0;
  RGBA colour;
  EdgeLine edges[4];  // edge k runs from corner k to the next corner
  Stack<BSPEdge> innerLines;
  Stack<BSPEdge> edgeLines[4];
  NetFace* neighbour[4] = {nullptr, nullptr, nullptr, nullptr};

  void InitTriangle(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1, const Point4& p2);
  void InitQuad(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1, const Point4& p2,
                const Point4& p3);
  void AddLines(const Stack<BSPEdge>& pieces);
  // A piece off the polygon's own edges goes inside; a source piece goes to the highest edge it
  // lies on, or nowhere.
  void AddLine(const BSPEdge& piece);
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

 private:
  void CollectFlaggedEdges(std::uint32_t flag, bool skipEmpty, Stack<LineSegment>& out) const;
};

// The lines of one face colour, in the order the faces were met.
struct ColorLineGroup {
  RGBA colour;
  Stack<LineSegment> lines;
};

// The face net of one polygon object for one frame: rebuilds the polygon adjacency, attaches the
// visible pieces to faces and face edges, and collects lines by kind and colour.
class ObjNetz {
 public:
  Stack<NetFace> faces;  // indexed by host polygon index

  ObjNetz() = default;
  ObjNetz(const ObjNetz&) = delete;
  ObjNetz& operator=(const ObjNetz&) = delete;

  // object: the host polygon object; polygons: its built polygons (colours by index); points: its
  // world points by point index; pieces: the visible pieces per host polygon index.
  void Build(const HostNodeData* object, const Stack<BSPPolygon*>& polygons,
             const Stack<Point4>& points, const Stack<Stack<BSPEdge>>& pieces);

  void CollectHardLines(Stack<LineSegment>& out) const;
  void CollectInnerLines(Stack<LineSegment>& out) const;
  void CollectCreaseLines(Stack<LineSegment>& out) const;
  void CollectLinesByColor(Stack<ColorLineGroup>& groups) const;

 private:
  void CollectEach(void (NetFace::*collect)(Stack<LineSegment>&) const,
                   Stack<LineSegment>& out) const;
};

// The polygon across edge (a, b) of polygon index, or -1.
std::int32_t EdgeNeighbour(std::int32_t index, const class HostAdjacency& adjacency, std::int32_t a,
                           std::int32_t b);
