#include <cmath>

#include "bsp/OutlineTracer.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "lines/BucketIndex.h"

// The chainer files the piece ends in a bucket index over their distance from the origin and
// looks only at the two buckets a query reads. Pieces keep their input numbers instead of being
// renumbered after each removal, and every bucket entry knows its place, so a piece leaves its
// buckets in constant time; the entries stay in exactly the order a renumbering index would
// keep them in, so ties between equally straight continuations go the same way. The index only
// lends its bucket geometry: the buckets themselves are slices of one array, laid out by a
// counting pass, each holding its live entries at its front.

namespace {

double Length(const DVector& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

DVector Minus(const DVector& a, const DVector& b) { return DVector(a.x - b.x, a.y - b.y, a.z - b.z); }

double Dot(const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The four ways a piece continues a polyline.
enum Continuation { kBeforeFromA = 1, kBeforeFromB = 2, kAfterFromA = 3, kAfterFromB = 4 };

class LineChainer {
 public:
  LineChainer(Stack<LineSegment>& pieces, PolylineList& out, double tol, const ExportSettings* settings)
      : pieces_(pieces), out_(out), tol_(tol), settings_(settings), total_(pieces.count) {}

  void Run() {
    if (total_ == 0 || !FileEnds()) return;
    std::int32_t next = 0;
    while (left_ > 0) {
      ProgressPoll();
      if (BreakRequested(settings_)) break;
      while (removed_.data[next]) ++next;
      auto* p = new Polyline;
      if (!p) {  // the rest of the lines would be missing from the frame
        SetOutOfMemory();
        break;
      }
      p->Push(pieces_.data[next].a);
      p->Push(pieces_.data[next].b);
      if (p->count != 2) {
        delete p;
        break;
      }
      Remove(next);
      Grow(*p);
      out_.Add(p);
    }
    KeepUnused();
  }

 private:
  // Files every piece's a (entry 2k) and b (entry 2k + 1) under its length, bucket by bucket
  // in entry order. False when the index cannot be made.
  bool FileEnds() {
    removed_.SetCount(total_);
    bucketOf_.SetCount(2 * total_);
    placeOf_.SetCount(2 * total_);
    entries_.SetCount(2 * total_);
    if (IsOutOfMemory()) return false;
    if (!index_.Init(2 * total_, Length(pieces_.data[0].a))) return false;
    for (std::int32_t k = 0; k < total_; ++k) {
      index_.Extend(Length(pieces_.data[k].a));
      index_.Extend(Length(pieces_.data[k].b));
    }
    const std::int32_t buckets = index_.BucketCount();
    start_.SetCount(buckets + 1);
    live_.SetCount(buckets);
    if (IsOutOfMemory()) return false;
    for (std::int32_t e = 0; e < 2 * total_; ++e) {
      const LineSegment& s = pieces_.data[e / 2];
      const std::int32_t b = index_.ClampedIndexOf(Length(e % 2 ? s.b : s.a));
      bucketOf_.data[e] = b;
      ++live_.data[b];
    }
    for (std::int32_t b = 0; b < buckets; ++b) start_.data[b + 1] = start_.data[b] + live_.data[b];
    for (std::int32_t b = 0; b < buckets; ++b) live_.data[b] = 0;
    for (std::int32_t e = 0; e < 2 * total_; ++e) {
      const std::int32_t b = bucketOf_.data[e];
      placeOf_.data[e] = live_.data[b]++;
      entries_.data[start_.data[b] + placeOf_.data[e]] = e;
    }
    left_ = total_;
    return true;
  }

  // Takes piece k out of the list and both its entries out of their buckets. Each bucket is
  // emptied of the piece from its end, the bucket's last entry filling every gap.
  void Remove(std::int32_t k) {
    removed_.data[k] = 1;
    --left_;
    std::int32_t first = 2 * k, second = 2 * k + 1;
    if (bucketOf_.data[first] == bucketOf_.data[second] && placeOf_.data[first] < placeOf_.data[second]) {
      first = 2 * k + 1;
      second = 2 * k;
    }
    Unfile(first);
    Unfile(second);
  }

  void Unfile(std::int32_t e) {
    const std::int32_t b = bucketOf_.data[e];
    std::int32_t* bucket = entries_.data + start_.data[b];
    const std::int32_t at = placeOf_.data[e];
    const std::int32_t last = --live_.data[b];
    if (at != last) {
      bucket[at] = bucket[last];
      placeOf_.data[bucket[at]] = at;
    }
  }

  // Looks at the pieces of the buckets a query of `end` reads, in their order, for an end equal
  // to `end`; `inward` is the polyline's direction from `end` to its neighbouring point.
  void Consider(const DVector& end, const DVector& inward, bool atFirst) {
    const double key = Length(end);
    const std::int64_t i = index_.IndexOf(key);
    const std::int64_t buckets[2] = {i, index_.NeighbourOf(i, key)};
    for (std::int64_t b : buckets) {
      if (b < 0 || b >= live_.count) continue;
      const std::int32_t* bucket = entries_.data + start_.data[b];
      for (std::int32_t n = 0; n < live_.data[b]; ++n) {
        const std::int32_t k = bucket[n] / 2;
        const LineSegment& s = pieces_.data[k];
        if (ApproxEqual(s.a, end, tol_))
          Offer(k, atFirst ? kBeforeFromA : kAfterFromA, Dot(inward, Normalize(Minus(s.b, s.a))));
        if (ApproxEqual(s.b, end, tol_))
          Offer(k, atFirst ? kBeforeFromB : kAfterFromB, Dot(inward, Normalize(Minus(s.a, s.b))));
      }
    }
  }

  // The straightest continuation wins; a later one only when strictly straighter.
  void Offer(std::int32_t k, Continuation how, double dot) {
    if (best_ >= 0 && !(dot < bestDot_)) return;
    best_ = k;
    bestHow_ = how;
    bestDot_ = dot;
  }

  // Grows the polyline at both ends. Points put in front gather in `front_`, nearest first, so
  // that growing at the front costs no more than growing at the back.
  void Grow(Polyline& p) {
    while (front_.count > 0) front_.Pop();
    while (left_ > 0) {
      if (steps_++ % 100 == 0) ProgressPoll();
      best_ = -1;
      const DVector first = PointOf(p, 0), second = PointOf(p, 1);
      const DVector last = p.data[p.count - 1];
      const DVector beforeLast = p.data[p.count - 2];  // the back always holds the first piece
      Consider(first, Normalize(Minus(second, first)), true);
      Consider(last, Normalize(Minus(beforeLast, last)), false);
      if (best_ < 0) break;
      const LineSegment s = pieces_.data[best_];
      switch (bestHow_) {
        case kBeforeFromA:
          front_.Push(s.b);
          break;
        case kBeforeFromB:
          front_.Push(s.a);
          break;
        case kAfterFromA:
          p.Push(s.b);
          break;
        default:
          p.Push(s.a);
          break;
      }
      Remove(best_);
    }
    if (front_.count > 0) JoinFront(p);
  }

  // Point i of the polyline with the points in front of it.
  DVector PointOf(const Polyline& p, std::int32_t i) const {
    return i < front_.count ? front_.data[front_.count - 1 - i] : p.data[i - front_.count];
  }

  void JoinFront(Polyline& p) {
    Polyline whole;
    whole.Reserve(front_.count + p.count);
    for (std::int32_t i = front_.count - 1; i >= 0; --i) whole.Push(front_.data[i]);
    for (std::int32_t i = 0; i < p.count; ++i) whole.Push(p.data[i]);
    p.Assign(whole);
  }

  // Leaves the pieces not used in the stack, in their order.
  void KeepUnused() {
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < total_; ++k)
      if (!removed_.data[k]) pieces_.data[kept++] = pieces_.data[k];
    while (pieces_.count > kept) pieces_.Pop();
  }

  Stack<LineSegment>& pieces_;
  PolylineList& out_;
  double tol_;
  const ExportSettings* settings_;
  std::int32_t total_;
  std::int32_t left_ = 0;
  std::int64_t steps_ = 0;
  BucketIndex index_;
  Stack<DVector> front_;
  Stack<std::uint8_t> removed_;
  Stack<std::int32_t> bucketOf_;  // per entry
  Stack<std::int32_t> placeOf_;   // per entry: its position in its bucket
  Stack<std::int32_t> entries_;   // the buckets one after the other
  Stack<std::int32_t> start_;     // per bucket: where its slice begins
  Stack<std::int32_t> live_;      // per bucket: how many entries it still holds
  std::int32_t best_ = -1;
  Continuation bestHow_ = kBeforeFromA;
  double bestDot_ = 0.0;
};

}  // namespace

void ChainLinePolylines(Stack<LineSegment>& pieces, PolylineList& out, double tol,
                        const ExportSettings* settings) {
  LineChainer chainer(pieces, out, tol, settings);
  chainer.Run();
}

void ChainLinePolylinesFromVector(const Stack<LineSegment>& pieces, PolylineList& out, double tol,
                                  const ExportSettings* settings) {
  Stack<LineSegment> copy(pieces);
  if (copy.count != pieces.count) return;
  ChainLinePolylines(copy, out, tol, settings);
}
