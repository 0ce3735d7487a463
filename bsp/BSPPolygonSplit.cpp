#include "bsp/BSPPolygon.h"

#include <new>
#include <type_traits>

#include "bsp/BSPView.h"
#include "host/HostGeneral.h"
#include "host/HostString.h"

namespace {

constexpr std::int32_t kLocalRecords = 8;

// The scratch record of one edge: its sides of the plane and the pieces it gives each part.
struct SplitRecord {
  std::int8_t kind = 0;  // 1 in front, -1 behind, 0 in the plane, 2 crossing
  std::int8_t sideFrom = 0;
  std::int8_t sideTo = 0;
  double distFrom = 0.0;
  double distTo = 0.0;
  BSPEdge backPart;
  BSPEdge frontPart;
  BSPEdge onPlane;
};
static_assert(std::is_trivially_destructible_v<SplitRecord>, "local records are never destroyed");

using geom::Negated;
using geom::PlaneValue;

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
    cut_.flags = EdgeCut;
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
  const BSPEdge& Own(const SplitRecord& r) const { return back_ ? r.backPart : r.frontPart; }
  const BSPEdge& Other(const SplitRecord& r) const { return back_ ? r.frontPart : r.backPart; }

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
      if (open_) Close(r.onPlane.from);
      edges_->Push(r.onPlane);
    } else if (r.kind == own_) {
      if (open_) {
        if (r.sideFrom == 0)
          Close(Own(r).from);
        else
          ReportSplitError();
        edges_->Push(Own(r));
      } else {
        edges_->Push(Own(r));
        if (r.sideTo == 0 && !last) Open(Own(r).to);
      }
    } else if (r.kind == -own_) {
      if (open_) {
        if (r.sideTo == 0) Close(Other(r).to);
      } else if (r.sideFrom == 0) {
        Open(Other(r).from);
      }
    } else if (r.sideFrom == own_) {  // leaves the part's side at the cut point
      if (open_) {
        ReportSplitError();
      } else {
        edges_->Push(Own(r));
        Open(Own(r).to);
      }
    } else {  // comes back to the part's side at the cut point
      if (open_) Close(Own(r).from);
      edges_->Push(Own(r));
    }
  }

  void ClosingWalk(const SplitRecord& r) {
    if (r.kind == 0) {
      Close(r.onPlane.from);
    } else if (r.kind == own_) {
      if (r.sideFrom == 0)
        Close(Own(r).from);
      else
        ReportSplitError();
    } else if (r.kind == -own_) {
      if (r.sideTo == 0) Close(Other(r).to);
    } else if (r.sideFrom == own_) {
      ReportSplitError();
    } else {
      Close(Own(r).from);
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
    r.distFrom = PlaneValue(p, edges.data[k].from);
    r.distTo = PlaneValue(p, edges.data[k].to);
    r.sideFrom = SideOf(r.distFrom, eps);
    r.sideTo = SideOf(r.distTo, eps);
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
    const BSPEdge& e = edges.data[k];
    if (r.sideFrom == 1 && r.sideTo == -1) {
      r.kind = 2;
      const Point4 c = CutPoint(p, e);
      r.frontPart = e;
      r.frontPart.to = c;
      r.backPart = e;
      r.backPart.from = c;
    } else if (r.sideFrom == -1 && r.sideTo == 1) {
      r.kind = 2;
      const Point4 c = CutPoint(p, e);
      r.backPart = e;
      r.backPart.to = c;
      r.frontPart = e;
      r.frontPart.from = c;
    } else if (r.sideFrom == 1 || (r.sideFrom == 0 && r.sideTo == 1)) {
      r.kind = 1;
      r.frontPart = e;
    } else if (r.sideFrom == -1 || (r.sideFrom == 0 && r.sideTo == -1)) {
      r.kind = -1;
      r.backPart = e;
    } else {
      r.kind = 0;
      r.onPlane = e;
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
