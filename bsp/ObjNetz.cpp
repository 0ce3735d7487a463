/*
 * Builds a net of faces for one host polygon object and collects its drawn edge pieces by kind.
 * Build makes one NetFace per polygon and links the faces as neighbours through a host adjacency,
 * either the caller's or one built here. It files each face's pieces against that face's edges
 * into one block of marks owned by ObjNetz, and then gives each face its polygon's colour. The
 * collectors walk the faces in order and compare each shared edge with the neighbour's pieces on
 * the same edge, so that stretches are not drawn twice, or are left out where two faces share a
 * colour.
 */
#include "bsp/ObjNetz.h"

#include <cmath>
#include <limits>

#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostAdjacency.h"
#include "host/HostObject.h"
#include "lines/SegmentSet.h"

namespace {

constexpr double kOnEdgeTolerance = 0.0001;
constexpr double kSharedEdgeTolerance = 0.0005;

void PrintNetMessage(int number) { StackReport("ObjNetz", number); }

// A point counts as on the edge when it lies near either end point, or when EdgeLine::IsInside
// puts it on the edge within the tolerance.
bool EndLiesOnEdge(const DVector& p, const EdgeLine& edge) {
  return ApproxEqual(p, edge.A(), kOnEdgeTolerance) || ApproxEqual(p, edge.B(), kOnEdgeTolerance) ||
         edge.IsInside(p, kOnEdgeTolerance);
}

// mine minus the stretches that theirs covers, appended to out; mine is used up. Where the
// answer is plain without the set (nothing to subtract from, nothing to subtract, or one piece
// taken away whole by the other), it is given without building one.
void AppendDifference(Stack<LineSegment>& mine, const Stack<LineSegment>& theirs,
                      Stack<LineSegment>& out) {
  if (mine.count == 0) return;
  if (theirs.count == 0) {
    out.Append(mine);
    return;
  }
  if (mine.count == 1 && theirs.count == 1 &&
      SegmentSet::TakesAwayWhole(Segment::FromLineSegment(theirs.data[0]),
                                 Segment::FromLineSegment(mine.data[0]), kSharedEdgeTolerance))
    return;
  // The set's mode stays at its default and uses the wider shared-edge tolerance. mine is cut in
  // place and then appended.
  SegmentSet set;
  set.tolerance = kSharedEdgeTolerance;
  for (std::int32_t i = 0; i < theirs.count; ++i) set.Add(Segment::FromLineSegment(theirs.data[i]));
  set.SubtractFrom(mine);
  out.Append(mine);
}

bool SameColour(const RGBA& a, const RGBA& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The group of the colour, searched from the last to the first, or a new one at the end; null
// when none can be made.
ColorLineGroup* GroupOf(Stack<ColorLineGroup>& groups, const RGBA& colour) {
  for (std::int32_t g = groups.count - 1; g >= 0; --g)
    if (SameColour(groups.data[g].colour, colour)) return &groups.data[g];
  ColorLineGroup group;
  group.colour = colour;
  groups.Push(group);
  // A Push that could not grow leaves the stack as it was, so the last entry is checked for the
  // new colour. A null result stops the caller.
  if (groups.count == 0 || !SameColour(groups.data[groups.count - 1].colour, colour)) return nullptr;
  return &groups.data[groups.count - 1];
}

}  // namespace

std::int32_t EdgeNeighbour(std::int32_t index, const HostAdjacency& adjacency, std::int32_t a,
                           std::int32_t b) {
  return NeighbourAcrossEdge(index, adjacency, a, b);
}

void NetFace::InitTriangle(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1,
                           const Point4& p2, NetFaceEdges& edges) {
  edgeCount = 3;
  polygonIndex = index;
  colour = c;
  // Edge k runs from corner k to corner k+1 and the last edge closes back to p0. Neighbour slots
  // and filed marks both refer to this numbering.
  edges.line[0] = EdgeLine::FromPoints(p0, p1, 0);
  edges.line[1] = EdgeLine::FromPoints(p1, p2, 0);
  edges.line[2] = EdgeLine::FromPoints(p2, p0, 0);
}

void NetFace::InitQuad(std::int32_t index, RGBA c, const Point4& p0, const Point4& p1,
                       const Point4& p2, const Point4& p3, NetFaceEdges& edges) {
  edgeCount = 4;
  polygonIndex = index;
  colour = c;
  edges.line[0] = EdgeLine::FromPoints(p0, p1, 0);
  edges.line[1] = EdgeLine::FromPoints(p1, p2, 0);
  edges.line[2] = EdgeLine::FromPoints(p2, p3, 0);
  edges.line[3] = EdgeLine::FromPoints(p3, p0, 0);
}

void NetFace::AddLines(const Stack<BSPEdge>& list, const NetFaceEdges& edges, std::int8_t* marks) {
  // marks must hold list.count entries. The face keeps pointers to list's data and to marks, so
  // both must stay in place for as long as the face is read.
  for (std::int32_t i = 0; i < list.count; ++i) marks[i] = AddLine(list.data[i], edges);
  pieces = list.data;
  filed = marks;
  pieceCount = list.count;
}

std::int8_t NetFace::AddLine(const BSPEdge& piece, const NetFaceEdges& edges) const {
  // Pieces that do not come from the polygon's own edges are filed as inner, or as boundary when
  // the view cut them. Only source pieces are matched to an edge.
  if (!(piece.flags & EdgeSource)) return (piece.flags & EdgeViewCut) ? kBoundary : kInner;
  const DVector from(piece.from.x, piece.from.y, piece.from.z);
  const DVector to(piece.to.x, piece.to.y, piece.to.z);
  // Where the face's corners lie closer together than the tolerance (a sliver of a fine fan), or
  // the piece is a short one at a corner, it lies on more than one edge within the tolerance: it
  // belongs to the one whose line its farther end lies nearest to, the last such edge on a tie.
  std::int8_t best = kUnfiled;
  double bestOffset = 0.0;
  // Going from the last edge down and replacing only on a strictly smaller offset is what keeps
  // the last edge on a tie.
  for (std::int32_t k = edgeCount - 1; k >= 0; --k) {
    if (!EndLiesOnEdge(from, edges.line[k]) || !EndLiesOnEdge(to, edges.line[k])) continue;
    const LinePiece line = edges.line[k].Piece();
    // The offset is the larger of the two ends' distances from the edge's line; for example, ends
    // 0.00002 and 0.00005 off the line give 0.00005.
    const double offset = std::fmax(Length(line.OffsetFromLine(from)), Length(line.OffsetFromLine(to)));
    if (best == kUnfiled || offset < bestOffset) {
      best = static_cast<std::int8_t>(k);
      bestOffset = offset;
    }
  }
  return best;
}

std::int32_t NetFace::CountFiled(std::int32_t slot) const {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < pieceCount; ++i) n += filed[i] == slot ? 1 : 0;
  return n;
}

void NetFace::SetNeighbour(std::int32_t slot, NetFace* face) {
  // A slot outside 0..3 is ignored.
  if (slot >= 0 && slot < 4) neighbour[slot] = face;
}

std::int32_t NetFace::FindNeighbourSlot(const NetFace* face) const {
  // The result is -1 when the other face does not list this one; callers then treat the edge as
  // not shared.
  for (std::int32_t k = edgeCount - 1; k >= 0; --k)
    if (neighbour[k] == face) return k;
  return -1;
}

void NetFace::AppendFiled(std::int32_t slot, std::uint32_t mask, Stack<LineSegment>& out) const {
  // A mask of 0 takes every piece on the slot. Otherwise a piece needs at least one of the mask's
  // flags.
  for (std::int32_t i = 0; i < pieceCount; ++i)
    if (filed[i] == slot && (mask == 0 || (pieces[i].flags & mask)))
      out.Push(pieces[i].ToLineSegment());
}

void NetFace::CollectFlaggedEdges(std::uint32_t flag, bool skipEmpty, Stack<LineSegment>& out,
                                  NetFaceScratch& scratch) const {
  for (std::int32_t k = 0; k < edgeCount; ++k) {
    if (skipEmpty && CountFiled(k) == 0) continue;
    const NetFace* other = neighbour[k];
    const std::int32_t slot = other ? other->FindNeighbourSlot(this) : -1;
    // Unshared edges, and a shared edge seen from the face with the higher or equal index, give
    // all their pieces. The lower-indexed face gives only what the other face's pieces on the same
    // edge leave, so each stretch is drawn once.
    if (!other || slot == -1 || polygonIndex >= other->polygonIndex) {
      AppendFiled(k, flag, out);
      continue;
    }
    // The scratch lists are reset through count, so their storage is reused across edges and
    // faces.
    scratch.mine.count = 0;
    AppendFiled(k, flag, scratch.mine);
    scratch.theirs.count = 0;
    other->AppendFiled(slot, flag, scratch.theirs);
    AppendDifference(scratch.mine, scratch.theirs, out);
  }
}

void NetFace::CollectHardLines(Stack<LineSegment>& out, NetFaceScratch& scratch) const {
  CollectFlaggedEdges(EdgeHard, false, out, scratch);
}

void NetFace::CollectCreaseLines(Stack<LineSegment>& out, NetFaceScratch& scratch) const {
  CollectFlaggedEdges(EdgeCrease, true, out, scratch);
}

// Inner pieces are not compared with a neighbour's, so the scratch is not needed here.
void NetFace::CollectInnerLines(Stack<LineSegment>& out, NetFaceScratch&) const {
  AppendFiled(kInner, 0, out);
}

void NetFace::CollectLinesSameColor(Stack<LineSegment>& out, NetFaceScratch& scratch) const {
  AppendFiled(kInner, 0, out);
  CollectEdgesSameColor(out, scratch);
}

void NetFace::CollectAreaSameColor(Stack<LineSegment>& area, Stack<LineSegment>& lines,
                                   Stack<LineSegment>& boundary, NetFaceScratch& scratch) const {
  // area takes every inner and boundary piece. Boundary pieces, the ones the view cut, also go to
  // boundary, and inner pieces also go to lines.
  for (std::int32_t i = 0; i < pieceCount; ++i) {
    if (filed[i] != kInner && filed[i] != kBoundary) continue;
    const LineSegment piece = pieces[i].ToLineSegment();
    area.Push(piece);
    (filed[i] == kBoundary ? boundary : lines).Push(piece);
  }
  // from marks where the edge pieces start in area, so that only those are copied on to lines.
  const std::int32_t from = area.count;
  CollectEdgesSameColor(area, scratch);
  for (std::int32_t i = from; i < area.count; ++i) lines.Push(area.data[i]);
}

void NetFace::CollectEdgesSameColor(Stack<LineSegment>& out, NetFaceScratch& scratch) const {
  for (std::int32_t k = 0; k < edgeCount; ++k) {
    if (CountFiled(k) == 0) continue;
    const NetFace* other = neighbour[k];
    const std::int32_t slot = other ? other->FindNeighbourSlot(this) : -1;
    // slot is -1 whenever other is null, so other is read only when it is present. Across an
    // unshared edge, or between faces of different colour, all pieces stay. Between faces of the
    // same colour each side subtracts the other's pieces, so a stretch both cover drops out and
    // only the outline of a same-colour region is left.
    if (slot == -1 || !SameColour(other->colour, colour)) {
      AppendFiled(k, 0, out);
      continue;
    }
    scratch.mine.count = 0;
    AppendFiled(k, 0, scratch.mine);
    scratch.theirs.count = 0;
    other->AppendFiled(slot, 0, scratch.theirs);
    AppendDifference(scratch.mine, scratch.theirs, out);
  }
}

void NetFace::CollectHardLines(Stack<LineSegment>& out) const {
  // These overloads make a new scratch on each call, whereas ObjNetz passes one scratch for all
  // faces.
  NetFaceScratch scratch;
  CollectHardLines(out, scratch);
}

void NetFace::CollectCreaseLines(Stack<LineSegment>& out) const {
  NetFaceScratch scratch;
  CollectCreaseLines(out, scratch);
}

void NetFace::CollectInnerLines(Stack<LineSegment>& out) const { AppendFiled(kInner, 0, out); }

void NetFace::CollectLinesSameColor(Stack<LineSegment>& out) const {
  NetFaceScratch scratch;
  CollectLinesSameColor(out, scratch);
}

bool ObjNetz::MakeFiledMarks(const Stack<Stack<BSPEdge>>& pieces, std::int32_t faceCount) {
  // The counts are summed in 64 bits so that the check can see a total past the int32 limit; for
  // example, two faces of 1.5e9 pieces each total 3e9 and fail.
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < faceCount; ++i) total += pieces.data[i].count;
  if (total > std::numeric_limits<std::int32_t>::max()) {
    StackReport("stack", 237);
    SetOutOfMemory();
    return false;
  }
  filed_.Clear();
  filed_.SetCount(static_cast<std::int32_t>(total));
  // The result is false when SetCount could not reach the total.
  return filed_.count == total;
}

void ObjNetz::Build(const HostNodeData* object, const Stack<BSPPolygon*>& polygons,
                    const Stack<Point4>& points, const Stack<Stack<BSPEdge>>& pieces,
                    const HostAdjacency* built) {
  const std::int32_t pointCount = HostObject::TagDataCount(object, kHostTagPoints);
  const std::int32_t polygonCount = HostObject::TagDataCount(object, kHostTagPolygons);
  const auto* corners = static_cast<const std::int32_t*>(HostObject::TagData(object, kHostTagPolygons));
  // corners holds four indices per polygon. A null block or a negative count returns before faces
  // is touched.
  if (!corners || polygonCount < 0) return;

  // An adjacency the caller has already built is used as it is. Otherwise one is built here, and a
  // failure is reported while Build carries on.
  const bool shared = built && built->IsBuilt();
  HostAdjacency own;
  if (!shared && !own.Build(pointCount, corners, polygonCount)) PrintNetMessage(23);
  const HostAdjacency& adjacency = shared ? *built : own;

  faces.SetCount(polygonCount);
  // When the faces cannot be allocated, faces is left empty.
  if (faces.count < polygonCount) {
    PrintNetMessage(27);
    faces.Clear();
    return;
  }
  // A corner index the world points do not hold reads as the origin rather than past the end.
  auto corner = [&](std::int32_t index) {
    return index >= 0 && index < points.count ? points.data[index] : Point4();
  };
  // Each face files its pieces as soon as it is set up: the filing reads only the face's own
  // edges, which are then not needed any more. One mark per piece, all in one block.
  const std::int32_t filled = pieces.count < faces.count ? pieces.count : faces.count;
  // Without the marks block no face files pieces, but every face still gets its edges and
  // neighbours.
  std::int8_t* marks = MakeFiledMarks(pieces, filled) ? filed_.data : nullptr;
  NetFaceEdges edges;
  const RGBA unset;
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    const std::int32_t* q = corners + 4 * static_cast<std::ptrdiff_t>(i);
    const std::int32_t a = q[0], b = q[1], c = q[2], d = q[3];
    NetFace& face = faces.data[i];
    // When a equals b, the face is left without edges or neighbours.
    if (a != b) {
      // c equal to d marks a triangle. loop repeats a so that edge k always runs from loop[k] to
      // loop[k+1]; for example, triangle 5,6,7 gives 5-6, 6-7 and 7-5.
      const bool triangle = c == d;
      const std::int32_t loop[5] = {a, b, c, triangle ? a : d, a};
      const std::int32_t edgeCount = triangle ? 3 : 4;
      for (std::int32_t k = 0; k < edgeCount; ++k) {
        const std::int32_t n = EdgeNeighbour(i, adjacency, loop[k], loop[k + 1]);
        // A neighbour index outside the face list is ignored.
        if (n >= 0 && n < polygonCount) face.SetNeighbour(k, &faces.data[n]);
      }
      if (triangle)
        face.InitTriangle(i, unset, corner(a), corner(b), corner(c), edges);
      else
        face.InitQuad(i, unset, corner(a), corner(b), corner(c), corner(d), edges);
    }
    // Pieces are filed right after InitTriangle or InitQuad, because edges is shared and the next
    // face overwrites it. marks moves on so that each face gets its own stretch of the block.
    if (marks && i < filled) {
      face.AddLines(pieces.data[i], edges, marks);
      marks += pieces.data[i].count;
    }
  }
  // Colours are set last and by polygon index, so a face that has no polygon keeps the unset
  // colour.
  for (std::int32_t i = 0; i < polygons.count; ++i) {
    const BSPPolygon* polygon = polygons.data[i];
    if (polygon && polygon->index >= 0 && polygon->index < faces.count)
      faces.data[polygon->index].colour = polygon->colour;
  }
  ProgressPoll();
}

void ObjNetz::CollectEach(void (NetFace::*collect)(Stack<LineSegment>&, NetFaceScratch&) const,
                          Stack<LineSegment>& out) const {
  // One scratch serves every face, so its lists grow once and are then reused.
  NetFaceScratch scratch;
  for (std::int32_t i = 0; i < faces.count; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    (faces.data[i].*collect)(out, scratch);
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
  NetFaceScratch scratch;
  Stack<LineSegment> lines;
  for (std::int32_t i = 0; i < faces.count; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    const NetFace& face = faces.data[i];
    lines.count = 0;
    face.CollectLinesSameColor(lines, scratch);
    // A face with no lines makes no group, so a colour gets a group only when it has lines.
    if (lines.count == 0) continue;
    ColorLineGroup* group = GroupOf(groups, face.colour);
    // A group that could not be made stops the collection, and the lines of earlier faces stay in
    // their groups.
    if (!group) return;
    group->lines.Append(lines);
  }
  ProgressPoll();
}

void ObjNetz::CollectAreasByColor(Stack<ColorLineGroup>& groups) const {
  NetFaceScratch scratch;
  Stack<LineSegment> area, lines, boundary;
  for (std::int32_t i = 0; i < faces.count; ++i) {
    if (i % 1000 == 0) ProgressPoll();
    const NetFace& face = faces.data[i];
    area.count = lines.count = boundary.count = 0;
    face.CollectAreaSameColor(area, lines, boundary, scratch);
    // A face with no area pieces makes no group, even when it would have lines or boundary.
    if (area.count == 0) continue;
    ColorLineGroup* group = GroupOf(groups, face.colour);
    if (!group) return;
    // The three lists of a group grow together for each face, so the pieces of one face land in
    // the same group's area, lines and boundary.
    group->area.Append(area);
    group->lines.Append(lines);
    group->boundary.Append(boundary);
  }
  ProgressPoll();
}
