#include "bsp/ObjNetz.h"

#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostAdjacency.h"
#include "host/HostObject.h"
#include "lines/SegmentSet.h"

namespace {

constexpr double kOnEdgeTolerance = 0.0001;
constexpr double kSharedEdgeTolerance = 0.0005;

void PrintNetMessage(int number) { StackReport("ObjNetz", number); }

bool EndLiesOnEdge(const DVector& p, const EdgeLine& edge) {
  return ApproxEqual(p, edge.A(), kOnEdgeTolerance) || ApproxEqual(p, edge.B(), kOnEdgeTolerance) ||
         edge.IsInside(p, kOnEdgeTolerance);
}

void AppendSegments(const Stack<BSPEdge>& pieces, Stack<LineSegment>& out) {
  for (std::int32_t i = 0; i < pieces.count; ++i) out.Push(pieces.data[i].ToLineSegment());
}

void AppendFlagged(const Stack<BSPEdge>& pieces, std::uint32_t flag, Stack<LineSegment>& out) {
  for (std::int32_t i = 0; i < pieces.count; ++i)
    if (pieces.data[i].flags & flag) out.Push(pieces.data[i].ToLineSegment());
}

// mine minus the stretches that theirs covers, appended to out.
void AppendDifference(Stack<LineSegment>& mine, const Stack<LineSegment>& theirs,
                      Stack<LineSegment>& out) {
  SegmentSet set;
  set.tolerance = kSharedEdgeTolerance;
  for (std::int32_t i = 0; i < theirs.count; ++i) set.Add(Segment::FromLineSegment(theirs.data[i]));
  set.SubtractFrom(mine);
  out.Append(mine);
}

bool SameColour(const RGBA& a, const RGBA& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

std::int32_t EdgeNeighbour(std::int32_t index, const HostAdjacency& adjacency, std::int32_t a,
                           std::int32_t b) {
  return NeighbourAcrossEdge(index, adjacency, a, b);
}

void NetFace::InitTriangle(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1,
                           const Point4& p2) {
  edgeCount = 3;
  polygonIndex = index;
  colour = c;
  edges[0] = EdgeLine::FromPoints(p0, p1, 0);
  edges[1] = EdgeLine::FromPoints(p1, p2, 0);
  edges[2] = EdgeLine::FromPoints(p2, p0, 0);
}

void NetFace::InitQuad(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1,
                       const Point4& p2, const Point4& p3) {
  edgeCount = 4;
  polygonIndex = index;
  colour = c;
  edges[0] = EdgeLine::FromPoints(p0, p1, 0);
  edges[1] = EdgeLine::FromPoints(p1, p2, 0);
  edges[2] = EdgeLine::FromPoints(p2, p3, 0);
  edges[3] = EdgeLine::FromPoints(p3, p0, 0);
}

void NetFace::AddLines(const Stack<BSPEdge>& pieces) {
  for (std::int32_t i = 0; i < pieces.count; ++i) AddLine(pieces.data[i]);
}

void NetFace::AddLine(const BSPEdge& piece) {
  if (!(piece.flags & EdgeSource)) {
    innerLines.Push(piece);
    return;
  }
  const DVector from(piece.from.x, piece.from.y, piece.from.z);
  const DVector to(piece.to.x, piece.to.y, piece.to.z);
  for (std::int32_t k = edgeCount - 1; k >= 0; --k) {
    if (EndLiesOnEdge(from, edges[k]) && EndLiesOnEdge(to, edges[k])) {
      edgeLines[k].Push(piece);
      return;
    }
  }
}

void NetFace::SetNeighbour(std::int32_t slot, NetFace* face) {
  if (slot >= 0 && slot < 4) neighbour[slot] = face;
}

std::int32_t NetFace::FindNeighbourSlot(const NetFace* face) const {
  for (std::int32_t k = edgeCount - 1; k >= 0; --k)
    if (neighbour[k] == face) return k;
  return -1;
}

void NetFace::CollectFlaggedEdges(std::uint32_t flag, bool skipEmpty, Stack<LineSegment>& out) const {
  for (std::int32_t k = 0; k < edgeCount; ++k) {
    if (skipEmpty && edgeLines[k].count == 0) continue;
    const NetFace* other = neighbour[k];
    const std::int32_t slot = other ? other->FindNeighbourSlot(this) : -1;
    if (!other || slot == -1 || polygonIndex >= other->polygonIndex) {
      AppendFlagged(edgeLines[k], flag, out);
      continue;
    }
    Stack<LineSegment> mine;
    AppendFlagged(edgeLines[k], flag, mine);
    Stack<LineSegment> theirs;
    AppendFlagged(other->edgeLines[slot], flag, theirs);
    AppendDifference(mine, theirs, out);
  }
}

void NetFace::CollectHardLines(Stack<LineSegment>& out) const {
  CollectFlaggedEdges(EdgeHard, false, out);
}

void NetFace::CollectCreaseLines(Stack<LineSegment>& out) const {
  CollectFlaggedEdges(EdgeCrease, true, out);
}

void NetFace::CollectInnerLines(Stack<LineSegment>& out) const { AppendSegments(innerLines, out); }

void NetFace::CollectLinesSameColor(Stack<LineSegment>& out) const {
  AppendSegments(innerLines, out);
  for (std::int32_t k = 0; k < edgeCount; ++k) {
    if (edgeLines[k].count == 0) continue;
    const NetFace* other = neighbour[k];
    const std::int32_t slot = other ? other->FindNeighbourSlot(this) : -1;
    if (slot == -1 || !SameColour(other->colour, colour)) {
      AppendSegments(edgeLines[k], out);
      continue;
    }
    Stack<LineSegment> mine;
    AppendSegments(edgeLines[k], mine);
    Stack<LineSegment> theirs;
    AppendSegments(other->edgeLines[slot], theirs);
    AppendDifference(mine, theirs, out);
  }
}

void ObjNetz::Build(const HostNodeData* object, const Stack<BSPPolygon*>& polygons,
                    const Stack<Point4>& points, const Stack<Stack<BSPEdge>>& pieces) {
  const std::int32_t pointCount = HostObject::TagDataCount(object, kHostTagPoints);
  const std::int32_t polygonCount = HostObject::TagDataCount(object, kHostTagPolygons);
  const auto* corners = static_cast<const std::int32_t*>(HostObject::TagData(object, kHostTagPolygons));
  if (!corners || polygonCount < 0) return;

  HostAdjacency adjacency;
  if (!adjacency.Build(pointCount, corners, polygonCount)) PrintNetMessage(23);

  faces.SetCount(polygonCount);
  if (faces.count < polygonCount) {
    PrintNetMessage(27);
    faces.Clear();
    return;
  }
  // A corner index the world points do not hold reads as the origin rather than past the end.
  auto corner = [&](std::int32_t index) {
    return index >= 0 && index < points.count ? points.data[index] : Point4();
  };
  const RGBA unset;
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    const std::int32_t* q = corners + 4 * static_cast<std::ptrdiff_t>(i);
    const std::int32_t a = q[0], b = q[1], c = q[2], d = q[3];
    if (a == b) continue;
    NetFace& face = faces.data[i];
    const bool triangle = c == d;
    const std::int32_t loop[5] = {a, b, c, triangle ? a : d, a};
    const std::int32_t edgeCount = triangle ? 3 : 4;
    for (std::int32_t k = 0; k < edgeCount; ++k) {
      const std::int32_t n = EdgeNeighbour(i, adjacency, loop[k], loop[k + 1]);
      if (n >= 0 && n < polygonCount) face.SetNeighbour(k, &faces.data[n]);
    }
    if (triangle)
      face.InitTriangle(i, unset, corner(a), corner(b), corner(c));
    else
      face.InitQuad(i, unset, corner(a), corner(b), corner(c), corner(d));
  }
  for (std::int32_t i = 0; i < polygons.count; ++i) {
    const BSPPolygon* polygon = polygons.data[i];
    if (polygon && polygon->index >= 0 && polygon->index < faces.count)
      faces.data[polygon->index].colour = polygon->colour;
  }
  const std::int32_t filled = pieces.count < faces.count ? pieces.count : faces.count;
  for (std::int32_t i = 0; i < filled; ++i) faces.data[i].AddLines(pieces.data[i]);
  ProgressPoll();
}

void ObjNetz::CollectEach(void (NetFace::*collect)(Stack<LineSegment>&) const,
                          Stack<LineSegment>& out) const {
  for (std::int32_t i = 0; i < faces.count; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    (faces.data[i].*collect)(out);
  }
  ProgressPoll();
}

void ObjNetz::CollectHardLines(Stack<LineSegment>& out) const {
  CollectEach(&NetFace::CollectHardLines, out);
}

void ObjNetz::CollectInnerLines(Stack<LineSegment>& out) const {
  CollectEach(&NetFace::CollectInnerLines, out);
}

void ObjNetz::CollectCreaseLines(Stack<LineSegment>& out) const {
  CollectEach(&NetFace::CollectCreaseLines, out);
}

void ObjNetz::CollectLinesByColor(Stack<ColorLineGroup>& groups) const {
  for (std::int32_t i = 0; i < faces.count; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    const NetFace& face = faces.data[i];
    Stack<LineSegment> lines;
    face.CollectLinesSameColor(lines);
    if (lines.count == 0) continue;
    std::int32_t g = groups.count - 1;
    while (g >= 0 && !SameColour(groups.data[g].colour, face.colour)) --g;
    if (g < 0) {
      ColorLineGroup group;
      group.colour = face.colour;
      groups.Push(group);
      if (groups.count == 0 || !SameColour(groups.data[groups.count - 1].colour, face.colour)) return;
      g = groups.count - 1;
    }
    groups.data[g].lines.Append(lines);
  }
  ProgressPoll();
}
