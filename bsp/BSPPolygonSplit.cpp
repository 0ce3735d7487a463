#include "bsp/BSPPolygon.h"

#include <new>
#include <type_traits>

#include "bsp/BSPView.h"
#include "host/HostGeneral.h"
#include "host/HostString.h"

namespace {

constexpr std::int32_t kLocalRecords = 8;

// The scratch record of one edge: its sides of the plane, and for an edge that crosses the plane
// the cut point. The pieces it gives each part are the edge itself or the edge cut short there;
// they are made only when a part takes them.
struct SplitRecord {
  std::int8_t kind = 0;  // 1 in front, -1 behind, 0 in the plane, 2 crossing
  std::int8_t sideFrom = 0;
  std::int8_t sideTo = 0;
  const BSPEdge* edge = nullptr;
  Point4 cut;
};
static_assert(std::is_trivially_destructible_v<SplitRecord>, "local records are never destroyed");

std::int8_t SideOf(double value, double eps) {
  if (value < -eps) return -1;
  if (value > eps) return 1;
  return 0;
}

void ReportSplitError() {
  const HostString text = HostString::FromCString("Split error");
  HostConsolePrint(text.CText());
}

// Where the edge from..to meets the plane: from + t (to - from), a point.
Point4 CutPoint(const Point4& plane, const BSPEdge& e) {
  const Point4 d = e.to.Difference(e.from);
  const double t = -PlaneValue(plane, e.from) / PlaneValue(plane, d);
  return Point4::Make(e.from.x + t * d.x, e.from.y + t * d.y, e.from.z + t * d.z, 1.0);
}

bool SameXYZ(const Point4& a, const Point4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// True when some edge's end is not exactly the next edge's start, around the loop.
bool HasGap(const Stack<BSPEdge>& edges) {
  for (std::int32_t k = 0; k < edges.count; ++k) {
    const BSPEdge& next = edges.data[k + 1 == edges.count ? 0 : k + 1];
    if (!SameXYZ(edges.data[k].to, next.from)) return true;
  }
  return false;
}

// Builds the two parts' edge loops. The walk of one part pushes the edges (or pieces) on its
// side in loop order and closes the part along the plane: a cut is opened where the loop leaves
// the part's side and closed where it comes back. A cut still open at the end of the loop is
// closed by a second walk from the start, which only closes.
class PartBuilder {
 public:
  PartBuilder(const BSPPolygon& polygon, const Point4& plane, const BSPView& view,
              std::int32_t usePlane)
      : polygon_(polygon), plane_(plane), view_(view), usePlane_(usePlane) {
    // A beam or frustum plane passes through the eye, so its cut is seen edge-on: the border
    // of what is seen. A face plane's cut is where the polygon passes through that face.
    cut_.flags = usePlane != 0 ? EdgeCut | EdgeViewCut : EdgeCut;
  }

  // The back part (back set) keeps the pieces behind the plane, the front part those in front.
  // The two walks mirror each other: "own" is the part's side and its piece of an edge, "other"
  // the opposite side.
  void Build(const SplitRecord* records, std::int32_t n, bool back, Stack<BSPEdge>& edges) {
    back_ = back;
    own_ = back ? -1 : 1;
    edges_ = &edges;
    open_ = false;
    for (std::int32_t k = 0; k < n; ++k) FirstWalk(records[k], k + 1 == n);
    for (std::int32_t k = 0; k < n && open_; ++k) ClosingWalk(records[k]);
  }

 private:
  // The part's piece of an edge on its side or crossing the plane: the edge, or for a crossing
  // edge the piece from its start to the cut point (when it starts on the part's side) or from
  // the cut point to its end.
  bool CutAtEnd(const SplitRecord& r) const { return r.kind == 2 && r.sideFrom == own_; }
  bool CutAtStart(const SplitRecord& r) const { return r.kind == 2 && r.sideFrom != own_; }
  const Point4& OwnFrom(const SplitRecord& r) const {
    return CutAtStart(r) ? r.cut : r.edge->from;
  }
  const Point4& OwnTo(const SplitRecord& r) const { return CutAtEnd(r) ? r.cut : r.edge->to; }
  void PushOwn(const SplitRecord& r) {
    const std::int32_t slot = edges_->count;
    edges_->Push(*r.edge);
    if (edges_->count == slot) return;  // no room: the push raised the out-of-memory flag
    BSPEdge& piece = edges_->data[slot];
    if (CutAtStart(r)) piece.from = r.cut;
    if (CutAtEnd(r)) piece.to = r.cut;
  }

  void Open(const Point4& q) {
    cut_.from = q;
    open_ = true;
  }

  void Close(const Point4& q) {
    cut_.to = q;
    if (usePlane_ != 0)
      cut_.beamPlane = back_ ? plane_ : Negated(plane_);
    else
      view_.SetEdgePlane(cut_, polygon_.centre);  // keeps the previous plane when none exists
    edges_->Push(cut_);
    open_ = false;
  }

  void FirstWalk(const SplitRecord& r, bool last) {
    if (r.kind == 0) {
      if (open_) Close(r.edge->from);
      edges_->Push(*r.edge);
    } else if (r.kind == own_) {
      if (open_) {
        if (r.sideFrom == 0)
          Close(r.edge->from);
        else
          ReportSplitError();
        edges_->Push(*r.edge);
      } else {
        edges_->Push(*r.edge);
        if (r.sideTo == 0 && !last) Open(r.edge->to);
      }
    } else if (r.kind == -own_) {
      if (open_) {
        if (r.sideTo == 0) Close(r.edge->to);
      } else if (r.sideFrom == 0) {
        Open(r.edge->from);
      }
    } else if (r.sideFrom == own_) {  // leaves the part's side at the cut point
      if (open_) {
        ReportSplitError();
      } else {
        PushOwn(r);
        Open(OwnTo(r));
      }
    } else {  // comes back to the part's side at the cut point
      if (open_) Close(OwnFrom(r));
      PushOwn(r);
    }
  }

  void ClosingWalk(const SplitRecord& r) {
    if (r.kind == 0) {
      Close(r.edge->from);
    } else if (r.kind == own_) {
      if (r.sideFrom == 0)
        Close(r.edge->from);
      else
        ReportSplitError();
    } else if (r.kind == -own_) {
      if (r.sideTo == 0) Close(r.edge->to);
    } else if (r.sideFrom == own_) {
      ReportSplitError();
    } else {
      Close(OwnFrom(r));
    }
  }

  const BSPPolygon& polygon_;
  const Point4 plane_;
  const BSPView& view_;
  const std::int32_t usePlane_;
  BSPEdge cut_;  // one record serves every cut edge, so a cut without a plane of its own keeps
                 // the plane of the one before
  bool back_ = true;
  std::int8_t own_ = -1;  // the part's side: -1 behind the plane, 1 in front
  bool open_ = false;
  Stack<BSPEdge>* edges_ = nullptr;
};

}  // namespace

std::int8_t BSPPolygon::Split(const Point4& p, BSPPolygon& back, BSPPolygon& front,
                              const BSPView& view, std::int32_t usePlane, double eps) const {
  back = BSPPolygon();
  front = BSPPolygon();
  const std::int32_t n = edges.count;
  // Most polygons have few edges: their records live here, the others' on the heap. Only the
  // records in use are made.
  alignas(SplitRecord) unsigned char local[kLocalRecords * sizeof(SplitRecord)];
  Stack<SplitRecord> heap;
  SplitRecord* records = reinterpret_cast<SplitRecord*>(local);
  if (n > kLocalRecords) {
    heap.SetCount(n);
    records = heap.data;
  } else {
    for (std::int32_t k = 0; k < n; ++k) ::new (static_cast<void*>(records + k)) SplitRecord();
  }
  if (IsOutOfMemory()) return 0;

  bool anyBack = false, anyFront = false;
  for (std::int32_t k = 0; k < n; ++k) {
    SplitRecord& r = records[k];
    r.edge = &edges.data[k];
    r.sideFrom = SideOf(PlaneValue(p, r.edge->from), eps);
    r.sideTo = SideOf(PlaneValue(p, r.edge->to), eps);
    anyBack = anyBack || r.sideFrom == -1 || r.sideTo == -1;
    anyFront = anyFront || r.sideFrom == 1 || r.sideTo == 1;
  }
  if (!anyBack && !anyFront) return 0;
  if (!anyFront) {
    back = *this;
    return -1;
  }
  if (!anyBack) {
    front = *this;
    return 1;
  }

  for (std::int32_t k = 0; k < n; ++k) {
    SplitRecord& r = records[k];
    if ((r.sideFrom == 1 && r.sideTo == -1) || (r.sideFrom == -1 && r.sideTo == 1)) {
      r.kind = 2;
      r.cut = CutPoint(p, *r.edge);
    } else if (r.sideFrom == 1 || (r.sideFrom == 0 && r.sideTo == 1)) {
      r.kind = 1;
    } else if (r.sideFrom == -1 || (r.sideFrom == 0 && r.sideTo == -1)) {
      r.kind = -1;
    } else {
      r.kind = 0;
    }
  }

  // Each part's edges are gathered in place, and the part is then finished as FromEdges would.
  PartBuilder builder(*this, p, view, usePlane);
  back.edges.Reserve(n + 1);
  builder.Build(records, n, true, back.edges);
  back.FinishAsPartOf(*this);
  front.edges.Reserve(n + 1);
  builder.Build(records, n, false, front.edges);
  front.FinishAsPartOf(*this);

  if (HasGap(back.edges) || HasGap(front.edges)) ReportSplitError();
  return 2;
}
