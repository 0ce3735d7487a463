#include "bsp/ShapeBucketList.h"

#include "bsp/DrawnLines.h"
#include "bsp/KeyedSegmentSets.h"
#include "bsp/OutlineTracer.h"
#include "export/Progress.h"
#include "lines/SegmentSet.h"
#include "movie/HFMultiPolygon.h"
#include "movie/PolylineTools.h"

namespace {

// Chaining tolerances and the smallest polyline worth drawing, in pixels.
constexpr double kOutlineChain = 0.0001;
constexpr double kLineChain = 0.05;
constexpr double kFillTrace = 0.5;
constexpr double kMinOutline = 2.0;
constexpr double kMinDrawnLine = 1.0;
constexpr double kMinFill = 2.0;
// A fill's outline drawn apart from its fill keeps every stretch, however short, as the fill's
// own outline would.
constexpr double kMinStroke = 0.0;

// The line sets' tolerances: merging a list's overlaps, the stretch within which a line counts as
// drawn already, and the cancelling of the borders shared inside one filled area.
constexpr double kMergeLines = 0.001;
constexpr double kDrawnAlready = 0.2;
constexpr double kFillBorders = 0.00001;

bool IsOutline(std::int32_t kind) { return kind == ShapeBucketKey::kOutline; }
bool IsInner(std::int32_t kind) { return kind == ShapeBucketKey::kInner; }
bool IsCrease(std::int32_t kind) { return kind == ShapeBucketKey::kCrease; }
bool IsLine(std::int32_t kind) { return IsInner(kind) || IsCrease(kind); }
bool HasFill(std::int32_t kind) { return (kind & ShapeBucketKey::kFill) != 0; }
bool HasOutline(std::int32_t kind) { return (kind & ShapeBucketKey::kOutline) != 0; }

// Hands the shape to the list; a shape the list cannot take is destroyed.
void Keep(HFObject* shape, Stack<HFObject*>& shapes) {
  const std::int32_t before = shapes.count;
  shapes.Push(shape);
  if (shapes.count == before) delete shape;
}

// Gives the shape, if any, the bucket's line colour and width and no fill, and hands it on.
void KeepAsLine(HFMultiPolygon* shape, const ShapeBucketKey& style, Stack<HFObject*>& shapes) {
  if (!shape) return;
  shape->fillType = FillType::None;
  shape->SetLineColor(style.lineColour);  // also leaves the shape to be defined anew
  shape->lineWidth = style.lineWidth;
  Keep(shape, shapes);
}

// One line shape of the polylines in the bucket's line colour and width, unless nothing of them
// is worth drawing. The list is emptied either way.
void MakeLineShape(PolylineList& list, double minimum, const ShapeBucketKey& style, Stack<HFObject*>& shapes) {
  for (std::int32_t i = 0; i < list.count; ++i) SimplifyPolyline(*list.data[i], 0);
  DropSmallPolylines(list, minimum, 0);
  HFMultiPolygon* shape = PolylinesToShape(&list, 0);
  list.DestroyAll();
  KeepAsLine(shape, style, shapes);
}

// Copies of the polylines into `into`; false, with `into` emptied, when one cannot be made.
bool CopyPolylines(const PolylineList& from, PolylineList& into) {
  into.DestroyAll();
  for (std::int32_t i = 0; i < from.count; ++i) {
    auto* copy = new Polyline;
    if (copy) copy->Assign(*from.data[i]);
    const bool whole = copy && copy->count == from.data[i]->count;
    if (!whole) delete copy;
    if (!whole || !into.Add(copy)) {
      into.DestroyAll();
      return false;
    }
  }
  return true;
}

// Calls visit(bucket, batch) for every batch of the buckets whose kind `takes`, in bucket order;
// false as soon as visit answers false (a cancel).
template <typename Visit>
bool ForEachBatch(Stack<ShapeBucket>& buckets, bool (*takes)(std::int32_t kind), Visit visit) {
  for (std::int32_t b = 0; b < buckets.count; ++b) {
    ShapeBucket& bucket = buckets.data[b];
    if (!takes(bucket.key.kind)) continue;
    for (std::int32_t k = 0; k < bucket.batches.count; ++k)
      if (!visit(bucket, bucket.batches.data[k])) return false;
  }
  return true;
}

// Replaces the segments by what the set makes of them once their overlaps are resolved.
void Resolve(SegmentSet& set, Stack<LineSegment>& segments) {
  set.items.Clear();
  for (std::int32_t i = 0; i < segments.count; ++i) set.Add(Segment::FromLineSegment(segments.data[i]));
  set.ResolveOverlaps();
  Stack<LineSegment> result;
  set.ExportLineSegments(result);
  set.items.Clear();
  segments.Assign(result);
}

}  // namespace

ShapeBucketList::ShapeBucketList(const ExportSettings& source) { ExportSettings::Assign(settings, source); }

std::uint64_t ShapeBucketList::StyleHash(const ShapeBucketKey& key) {
  auto bytes = [](const RGBA& c) {
    return static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
           static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24;
  };
  std::uint64_t h = IndexTable::Mix(bytes(key.fillColour) | bytes(key.lineColour) << 32);
  h = IndexTable::Mix(h ^ static_cast<std::uint32_t>(key.kind));
  return IndexTable::Mix(h ^ static_cast<std::uint32_t>(key.lineWidth));
}

// Each style has one bucket, so the table answers what a search of the buckets from the last to
// the first would.
std::int32_t ShapeBucketList::FindBucket(const ShapeBucketKey& key) const {
  if (byStyle_.Usable())
    return byStyle_.Find(StyleHash(key), [&](std::int32_t b) { return buckets.data[b].key.SameStyle(key); });
  for (std::int32_t b = buckets.count - 1; b >= 0; --b)
    if (buckets.data[b].key.SameStyle(key)) return b;
  return -1;
}

void ShapeBucketList::AddSegments(const Stack<LineSegment>& list, const ShapeBucketKey& key) {
  if (list.count == 0) return;
  Stack<LineSegment> copy;
  copy.Assign(list);
  if (copy.count != list.count) return;
  FileBatch(copy, nullptr, key);
}

void ShapeBucketList::AddSegments(Stack<LineSegment>&& list, const ShapeBucketKey& key) {
  if (list.count == 0) return;
  FileBatch(list, nullptr, key);
}

void ShapeBucketList::AddSegments(Stack<LineSegment>&& list, Stack<LineSegment>&& unstroked,
                                  const ShapeBucketKey& key) {
  if (list.count == 0) return;
  FileBatch(list, &unstroked, key);
}

void ShapeBucketList::FileBatch(Stack<LineSegment>& segments, Stack<LineSegment>* unstroked,
                                const ShapeBucketKey& key) {
  std::int32_t b = FindBucket(key);
  if (b < 0) {
    ShapeBucket fresh;
    fresh.key = key;
    const std::int32_t before = buckets.count;
    buckets.Push(fresh);
    if (buckets.count == before) return;
    b = buckets.count - 1;
    byStyle_.Insert(StyleHash(key), b);
  }
  // The batch is made in its place and then given the segments, so they are never copied.
  Stack<SegmentBatch>& batches = buckets.data[b].batches;
  const std::int32_t before = batches.count;
  batches.Push(SegmentBatch());
  if (batches.count == before) return;
  batches.data[before].source = key.source;
  batches.data[before].segments.Swap(segments);
  if (unstroked) batches.data[before].unstroked.Swap(*unstroked);
}

void ShapeBucketList::ProjectToScreen(const DMatrix& m, float scale, std::int32_t width, std::int32_t height) {
  const double halfW = static_cast<float>(width / 2.0);
  const double halfH = static_cast<float>(height / 2.0);
  auto project = [&](DVector& p) {
    const DVector q = m.ApplyToPoint(p);
    double x = q.x, y = q.y;
    if (q.z > 0.0) {
      x = scale * q.x / q.z;
      y = scale * q.y / q.z;
    }
    p = DVector(halfW + x, height - (halfH + y), q.z);
  };
  for (std::int32_t b = 0; b < buckets.count; ++b) {
    Stack<SegmentBatch>& batches = buckets.data[b].batches;
    for (std::int32_t k = 0; k < batches.count; ++k) {
      ProgressPoll();
      for (Stack<LineSegment>* segments : {&batches.data[k].segments, &batches.data[k].unstroked}) {
        for (std::int32_t i = 0; i < segments->count; ++i) {
          project(segments->data[i].a);
          project(segments->data[i].b);
        }
      }
    }
  }
}

void ShapeBucketList::BuildShapes(std::int32_t renderStyle, Stack<HFObject*>& shapes) {
  switch (renderStyle) {
    case kStyleWireFrame:
      BuildOutlineShapes(shapes);
      break;
    case kStyleHiddenLines:
      BuildOutlineShapes(shapes, true);
      break;
    case kStyleLinesByColour:
      BuildLineShapes(shapes);
      break;
    case kStyleFilled:
      BuildFilledShapes(shapes);
      break;
    default:
      break;
  }
}

bool ShapeBucketList::Step(std::int32_t item, std::int32_t count, std::int32_t from, std::int32_t to) const {
  ProgressUpdate(item, count, from, to);
  return BreakRequested(&settings);
}

std::int32_t ShapeBucketList::CountBatches(bool (*takes)(std::int32_t kind)) const {
  std::int32_t n = 0;
  for (std::int32_t b = 0; b < buckets.count; ++b)
    if (takes(buckets.data[b].key.kind)) n += buckets.data[b].batches.count;
  return n;
}

// One line shape per batch of outline lines, that is per object; then one per batch of inner
// lines (where faces pass through each other), each merged and without what is drawn already.
void ShapeBucketList::BuildOutlineShapes(Stack<HFObject*>& shapes, bool withInner) {
  const std::int32_t total = CountBatches(IsOutline) + (withInner ? CountBatches(IsInner) : 0);
  std::int32_t item = 0;
  PolylineList polylines;
  const bool outlined = ForEachBatch(buckets, IsOutline, [&](const ShapeBucket& bucket, SegmentBatch& batch) {
    if (Step(item++, total, kProgressFrom, kProgressTo)) return false;
    ChainLinePolylinesFromVector(batch.segments, polylines, kOutlineChain, &settings);
    MakeLineShape(polylines, kMinOutline, bucket.key, shapes);
    return true;
  });
  if (!outlined || item == total) return;

  DrawnLines drawn(kDrawnAlready);
  ForEachBatch(buckets, IsOutline, [&](const ShapeBucket&, SegmentBatch& batch) {
    Stack<LineSegment> outline(batch.segments);
    drawn.Draw(outline);
    return true;
  });
  SegmentSet merge;
  merge.mode = SegmentSet::kMerge;
  merge.tolerance = kMergeLines;
  ForEachBatch(buckets, IsInner, [&](const ShapeBucket& bucket, SegmentBatch& batch) {
    if (Step(item++, total, kProgressFrom, kProgressTo)) return false;
    Resolve(merge, batch.segments);
    drawn.Draw(batch.segments);
    ChainLinePolylinesFromVector(batch.segments, polylines, kLineChain, &settings);
    MakeLineShape(polylines, kMinDrawnLine, bucket.key, shapes);
    return true;
  });
}

// The inner lines of each object merged; then every line and crease batch, in bucket order,
// drawn without what earlier batches drew already.
void ShapeBucketList::BuildLineShapes(Stack<HFObject*>& shapes) {
  constexpr std::int32_t kMergedTo = 87;
  const std::int32_t merging = CountBatches(IsInner);
  std::int32_t item = 0;
  SegmentSet merge;
  merge.mode = SegmentSet::kMerge;
  merge.tolerance = kMergeLines;
  const bool merged = ForEachBatch(buckets, IsInner, [&](const ShapeBucket&, SegmentBatch& batch) {
    if (Step(item++, merging, kProgressFrom, kMergedTo)) return false;
    Resolve(merge, batch.segments);
    return true;
  });
  if (!merged) return;

  const std::int32_t drawing = CountBatches(IsLine);
  item = 0;
  DrawnLines drawn(kDrawnAlready);
  PolylineList polylines;
  for (std::int32_t b = 0; b < buckets.count; ++b) {
    const ShapeBucket& bucket = buckets.data[b];
    if (!IsLine(bucket.key.kind)) continue;
    for (std::int32_t k = 0; k < bucket.batches.count; ++k) {
      if (Step(item++, drawing, kMergedTo, kProgressTo)) return;
      Stack<LineSegment> fresh(bucket.batches.data[k].segments);
      drawn.Draw(fresh);
      ChainLinePolylinesFromVector(fresh, polylines, kLineChain, &settings);
      MakeLineShape(polylines, kMinDrawnLine, bucket.key, shapes);
    }
  }
}

// Filled areas per batch, their outlines kept per object; then the outline of every fill and the
// objects' inner and crease lines without those outlines, one line shape per bucket. No line lies
// below a fill: a fill placed after a line would cover the half of it that runs over the fill.
void ShapeBucketList::BuildFilledShapes(Stack<HFObject*>& shapes) {
  constexpr std::int32_t kFillsTo = 83;
  constexpr std::int32_t kInnerTo = 87;
  constexpr std::int32_t kCreasesTo = 95;
  KeyedSegmentSets outlines;
  SegmentSet set;
  set.mode = SegmentSet::kCancel;
  set.tolerance = kFillBorders;

  const std::int32_t filling = CountBatches(HasFill);
  std::int32_t item = 0;
  PolylineList contours, polylines;
  // The fills' outlines, in the order of their fills, to follow the last fill.
  Stack<HFObject*> strokes;
  const bool filled = ForEachBatch(buckets, HasFill, [&](const ShapeBucket& bucket, SegmentBatch& batch) {
    if (Step(item++, filling, kProgressFrom, kFillsTo)) return false;
    // The borders that two pieces of one colour region share cancel; the region's outline stays.
    Resolve(set, batch.segments);
    const bool stroked = HasOutline(bucket.key.kind);
    if (stroked) outlines.Add(batch.source, batch.segments);
    TraceFillContoursFromVector(batch.segments, contours, kFillTrace, &settings);
    for (std::int32_t i = 0; i < contours.count; ++i) SimplifyPolyline(*contours.data[i], 1);
    DropSmallPolylines(contours, kMinFill, 1);
    // A border that is a line all round is drawn along the fill's own contours.
    PolylineList whole;
    if (stroked && batch.unstroked.count == 0) CopyPolylines(contours, whole);
    HFMultiPolygon* shape = PolylinesToShape(&contours, 1);
    contours.DestroyAll();
    if (!shape) return true;
    shape->fillType = FillType::Solid;
    shape->SetFillColor(bucket.key.fillColour);
    shape->lineWidth = 0;
    Keep(shape, shapes);
    if (!stroked) return true;
    if (batch.unstroked.count == 0) {
      KeepAsLine(PolylinesToShape(&whole, 1), bucket.key, strokes);
      return true;
    }
    // Where part of the border is no line, the outline is drawn without that part, which looks as
    // the fill's own outline would.
    Stack<LineSegment> stroke(batch.segments);
    SegmentSet unstroked;
    unstroked.tolerance = kFillBorders;
    for (std::int32_t i = 0; i < batch.unstroked.count; ++i)
      unstroked.Add(Segment::FromLineSegment(batch.unstroked.data[i]));
    unstroked.SubtractFrom(stroke);
    ChainLinePolylinesFromVector(stroke, polylines, kLineChain, &settings);
    MakeLineShape(polylines, kMinStroke, bucket.key, strokes);
    return true;
  });
  // The outlines made stay, a cancel or not, as every other shape made does.
  for (std::int32_t i = 0; i < strokes.count; ++i) Keep(strokes.data[i], shapes);
  if (!filled) return;

  // Each object's lines merged, without the outline its own fills draw.
  set.mode = SegmentSet::kMerge;
  struct LineStage {
    bool (*takes)(std::int32_t kind);
    std::int32_t from, to;
  };
  const LineStage stages[] = {{IsInner, kFillsTo, kInnerTo}, {IsCrease, kInnerTo, kCreasesTo}};
  for (const LineStage& stage : stages) {
    const std::int32_t total = CountBatches(stage.takes);
    item = 0;
    for (std::int32_t b = 0; b < buckets.count; ++b) {
      ShapeBucket& bucket = buckets.data[b];
      if (!stage.takes(bucket.key.kind)) continue;
      for (std::int32_t k = 0; k < bucket.batches.count; ++k) {
        if (Step(item++, total, stage.from, stage.to)) return;
        SegmentBatch& batch = bucket.batches.data[k];
        Resolve(set, batch.segments);
        outlines.SubtractFrom(batch.source, batch.segments);
      }
    }
  }

  for (std::int32_t b = 0; b < buckets.count; ++b) {
    if (Step(b, buckets.count, kCreasesTo, kProgressTo)) return;
    const ShapeBucket& bucket = buckets.data[b];
    if (!IsLine(bucket.key.kind)) continue;
    // Room for all at once: appending batch by batch would grow the list once per batch.
    std::int32_t total = 0;
    for (std::int32_t k = 0; k < bucket.batches.count; ++k) total += bucket.batches.data[k].segments.count;
    Stack<LineSegment> all;
    all.Reserve(total);
    for (std::int32_t k = 0; k < bucket.batches.count; ++k) all.Append(bucket.batches.data[k].segments);
    ChainLinePolylinesFromVector(all, polylines, kLineChain, &settings);
    MakeLineShape(polylines, kMinOutline, bucket.key, shapes);
  }
}
