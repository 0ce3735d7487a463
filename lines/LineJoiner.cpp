#include "lines/LineJoiner.h"

#include <cmath>

#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "lines/BoxGrid.h"
#include "lines/TrackedBuckets.h"

namespace {

constexpr double kMeet = 1e-5;          // per axis: two ends meet
constexpr double kStraight = -0.999;    // the two pieces leave the meeting point opposite ways
constexpr double kOffLine = 1e-5;       // the meeting point's distance from the far ends' line
constexpr std::int32_t kProgressEvery = 100;
constexpr std::int32_t kFixedReadThrough = 16;  // fixed points compared one by one up to this many

// The ends that may meet p, found by position, so a crowded bucket is not read through.
Box MeetingBox(const DVector& p) {
  const double scale = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
  const double g = kMeet + 1e-9 * (1.0 + scale);
  return Box{DVector(p.x - g, p.y - g, p.z - g), DVector(p.x + g, p.y + g, p.z + g)};
}

class Joiner {
 public:
  Joiner(Stack<BSPEdge>& pieces, const Stack<Point4>& fixedPoints)
      : pieces_(pieces), fixed_(fixedPoints) {}

  void Run() {
    if (pieces_.count < 2) return;
    // Only a free end can take a piece over. With every end at a fixed point (a polygon's whole
    // edges, the common case) the scan would join nothing and deliver the pieces as they are, so
    // neither the records nor the index are made.
    if (!AnyEndFree()) {
      Free();
      return;
    }
    if (!MakeRecords()) {
      Free();
      return;
    }
    if (!MakeIndex()) {
      Free();
      return;
    }
    Scan();
    Deliver();
    Free();
  }

 private:
  void Step() {
    if (steps_++ % kProgressEvery == 0) ProgressPoll();
  }

  bool MakeRecords() {
    records_.Reserve(pieces_.count);
    if (IsOutOfMemory()) return false;
    for (std::int32_t k = 0; k < pieces_.count; ++k) {
      JoinRecord r;
      r.line = pieces_.data[k];
      r.distA = Length(XYZ(r.line.from));
      r.distB = Length(XYZ(r.line.to));
      r.freeA = IsFixed(r.line.from) ? 0 : 1;
      r.freeB = IsFixed(r.line.to) ? 0 : 1;
      records_.Push(r);
    }
    fixedGrid_.Clear();
    return records_.count == pieces_.count;
  }

  // Whether an end lies at a fixed point. A long list of fixed points is filed by position
  // first, so each end is compared with the few nearby instead of with all of them.
  bool IsFixed(const Point4& end) {
    if (fixed_.count <= kFixedReadThrough) {
      for (std::int32_t f = 0; f < fixed_.count; ++f)
        if (Point4ApproxEqual(fixed_.data[f], end)) return true;
      return false;
    }
    if (!fixedFiled_) {
      fixedFiled_ = true;
      fixedGrid_.Reset(10 * kMeet);
      for (std::int32_t f = 0; f < fixed_.count; ++f)
        fixedGrid_.Insert(f, MeetingBox(XYZ(fixed_.data[f])));
    }
    bool found = false;
    const DVector p = XYZ(end);
    const bool narrowed = fixedGrid_.ForEachNear(Box{p, p}, [&](std::int32_t f) {
      if (Point4ApproxEqual(fixed_.data[f], end)) found = true;
    });
    if (narrowed) return found;
    for (std::int32_t f = 0; f < fixed_.count && !found; ++f)
      found = Point4ApproxEqual(fixed_.data[f], end) != 0;
    return found;
  }

  bool AnyEndFree() {
    for (std::int32_t k = 0; k < pieces_.count; ++k)
      if (!IsFixed(pieces_.data[k].from) || !IsFixed(pieces_.data[k].to)) return true;
    return false;
  }

  bool MakeIndex() {
    if (buckets_.Init(2 * records_.count, records_.data[0].distA, 2) == 0) return false;
    for (std::int32_t k = 0; k < records_.count; ++k) {
      Step();
      buckets_.Extend(records_.data[k].distA);
      buckets_.Extend(records_.data[k].distB);
    }
    const double cell = CellSize();
    froms_.Reset(cell);
    tos_.Reset(cell);
    for (std::int32_t k = 0; k < records_.count; ++k) {
      Step();
      const JoinRecord& r = records_.data[k];
      buckets_.Insert(2 * k, r.distA);
      buckets_.Insert(2 * k + 1, r.distB);
      froms_.Insert(k, MeetingBox(XYZ(r.line.from)));
      tos_.Insert(k, MeetingBox(XYZ(r.line.to)));
      live_.Push(1);
    }
    return !IsOutOfMemory();
  }

  // About one piece per cell: the mean piece length, never below the meeting reach.
  double CellSize() const {
    double sum = 0.0;
    std::int32_t n = 0;
    for (std::int32_t k = 0; k < records_.count; ++k) {
      const double length =
          Length(Minus(XYZ(records_.data[k].line.to), XYZ(records_.data[k].line.from)));
      if (!std::isfinite(length)) continue;
      sum += length;
      ++n;
    }
    const double size = n > 0 ? sum / n : 1.0;
    return std::isfinite(size) && size > 10 * kMeet ? size : 10 * kMeet;
  }

  // Candidates for record i's end at p under key, whose other end (in `ends`) lies near p.
  void Candidates(double key, const BoxGrid& ends, const DVector& p) {
    while (candidates_.count > 0) candidates_.Pop();
    const Box box{p, p};
    auto near = [&](auto&& visit) {
      return ends.ForEachNear(box, [&](std::int32_t j) {
        if (live_.data[j]) visit(j);
      });
    };
    buckets_.Query(key, near, candidates_);
  }

  void Absorb(std::int32_t j) {
    buckets_.RemoveItem(j);
    live_.data[j] = 0;
  }

  // Record i's first end (end 0) takes over the piece whose second end meets it, or its second
  // end (end 1) the piece whose first end meets it: the two continue each other in a straight
  // line. False when no candidate does.
  bool JoinAt(std::int32_t i, int end, bool& stop) {
    JoinRecord& r = records_.data[i];
    const bool first = end == 0;
    const DVector near = XYZ(first ? r.line.from : r.line.to);
    const DVector far = XYZ(first ? r.line.to : r.line.from);
    const DVector u = Normalize(Minus(far, near));
    Candidates(first ? r.distA : r.distB, first ? tos_ : froms_, near);
    if (IsOutOfMemory()) return stop = true, false;
    for (std::int32_t k = 0; k < candidates_.count; ++k) {
      const std::int32_t j = candidates_.data[k];
      const JoinRecord& o = records_.data[j];
      if (j == i || !(first ? o.freeB : o.freeA)) continue;
      const DVector meet = XYZ(first ? o.line.to : o.line.from);
      const DVector beyond = XYZ(first ? o.line.from : o.line.to);
      if (!ApproxEqual(near, meet, kMeet)) continue;
      if (!(Dot(Normalize(Minus(beyond, meet)), u) < kStraight)) continue;
      if (!(Length(PerpendicularToLine(far, Minus(beyond, far), near)) < kOffLine)) continue;
      if (first) {
        r.line.from = o.line.from;
        r.freeA = o.freeA;
      } else {
        r.line.to = o.line.to;
        r.freeB = o.freeB;
      }
      Absorb(j);
      (first ? froms_ : tos_).Insert(i, MeetingBox(XYZ(first ? r.line.from : r.line.to)));
      return true;
    }
    return false;
  }

  // Each record, in list order, absorbs what it can, one piece at a time, and is looked at again
  // after every absorption before the scan moves on.
  void Scan() {
    bool stop = false;
    for (std::int32_t i = 0; i < records_.count && !stop; ++i) {
      if (!live_.data[i]) continue;
      for (;;) {
        Step();
        const JoinRecord& r = records_.data[i];
        if (!r.freeA && !r.freeB) break;
        bool joined = r.freeA && JoinAt(i, 0, stop);
        if (stop) break;
        if (!joined && records_.data[i].freeB) joined = JoinAt(i, 1, stop);
        if (stop || !joined) break;
      }
    }
  }

  // The joined pieces replace the list in place: there are never more of them than pieces.
  void Deliver() {
    std::int32_t written = 0;
    for (std::int32_t k = 0; k < records_.count; ++k) {
      if (live_.data[k]) pieces_.data[written++] = records_.data[k].line;
    }
    while (pieces_.count > written) pieces_.Pop();
  }

  void Free() {
    records_.Clear();
    buckets_.Clear();
    froms_.Clear();
    tos_.Clear();
    fixedGrid_.Clear();
    live_.Clear();
    candidates_.Clear();
  }

  Stack<BSPEdge>& pieces_;
  const Stack<Point4>& fixed_;
  Stack<JoinRecord> records_;
  TrackedBuckets buckets_;  // entry 2k: record k's first end, 2k + 1: its second end
  BoxGrid froms_, tos_;     // records by their current first and second ends
  BoxGrid fixedGrid_;       // the fixed points, while the records are made
  bool fixedFiled_ = false;
  Stack<std::uint8_t> live_;
  Stack<std::int32_t> candidates_;
  std::int64_t steps_ = 0;
};

}  // namespace

void JoinLineFragments(Stack<BSPEdge>& pieces, const Stack<Point4>& fixedPoints) {
  Joiner(pieces, fixedPoints).Run();
}

void JoinAllLineFragments(Stack<BSPEdge>& pieces) {
  const Stack<Point4> none;
  JoinLineFragments(pieces, none);
}

std::int32_t Point4ApproxEqual(const Point4& a, const Point4& b) {
  return std::fabs(a.x - b.x) <= kMeet && std::fabs(a.y - b.y) <= kMeet &&
                 std::fabs(a.z - b.z) <= kMeet && std::fabs(a.w - b.w) <= kMeet
             ? 1
             : 0;
}
