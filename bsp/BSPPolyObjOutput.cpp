// Fragment merging and the output routines of the four polygon styles: the visible fragments of
// each host polygon are merged back into its edge pieces and cut lines, the face net collects the
// lines by kind and colour, and the lists go to the frame's shape buckets.
#include <utility>

#include "bsp/BSPPolyObj.h"
#include "bsp/ObjNetz.h"
#include "bsp/ShapeBucketList.h"
#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "host/HostObject.h"
#include "lines/EdgeLine.h"
#include "lines/EdgeSet.h"
#include "lines/LineJoiner.h"
#include "movie/Twips.h"

namespace {

constexpr double kCutCancelTolerance = 0.00001;

// A cancel or the out-of-memory flag ends the routine.
bool MustStop(const ExportSettings& settings) {
  return BreakRequested(&settings) || IsOutOfMemory();
}

bool Poll1000(std::int32_t i, const ExportSettings& settings) {
  if (i % 1000 != 0) return false;
  ProgressPoll();
  return BreakRequested(&settings);
}

RGBA White() {
  RGBA c;
  c.r = c.g = c.b = 255;
  return c;
}

// Rejoins the cuts that continue one another. A cut along a plane through the eye bounds what is
// seen and one through another face is a line, so the two kinds are joined each on their own:
// a joined piece keeps the flags of one of its parts only.
void JoinCuts(Stack<BSPEdge>& cuts) {
  std::int32_t seen = 0;
  for (std::int32_t i = 0; i < cuts.count; ++i) seen += (cuts.data[i].flags & EdgeViewCut) ? 1 : 0;
  if (seen == 0 || seen == cuts.count) {
    JoinAllLineFragments(cuts);
    return;
  }
  Stack<BSPEdge> lines, borders;
  lines.Reserve(cuts.count - seen);
  borders.Reserve(seen);
  for (std::int32_t i = 0; i < cuts.count; ++i)
    ((cuts.data[i].flags & EdgeViewCut) ? borders : lines).Push(cuts.data[i]);
  if (IsOutOfMemory()) return;
  JoinAllLineFragments(lines);
  JoinAllLineFragments(borders);
  lines.Append(borders);
  if (IsOutOfMemory()) return;
  cuts.Swap(lines);
}

}  // namespace

void BSPPolyObj::MergeFragments(Stack<BSPEdge>& pieces, const Stack<Point4>& corners) {
  if (IsOutOfMemory()) return;
  Stack<BSPEdge> cuts;
  for (std::int32_t i = pieces.count - 1; i >= 0; --i) {
    if (pieces.data[i].flags & EdgeSource) continue;
    cuts.Push(pieces.data[i]);
    pieces.RemoveSwap(i);
  }
  JoinLineFragments(pieces, corners);
  if (IsOutOfMemory()) return;

  // A cut covered twice lies between two visible fragments of this polygon: it cancels.
  EdgeSet set;
  set.mode = EdgeSet::kCancel;
  set.tolerance = kCutCancelTolerance;
  set.items.Reserve(cuts.count);
  for (std::int32_t i = 0; i < cuts.count; ++i) set.Add(EdgeLine::FromBSPEdge(cuts.data[i]));
  set.ResolveOverlaps();
  Stack<BSPEdge> survivors;
  survivors.Reserve(set.items.count);
  set.ExportLines(survivors);
  JoinCuts(survivors);
  if (IsOutOfMemory()) return;
  for (std::int32_t i = 0; i < survivors.count; ++i) {
    survivors.data[i].flags = EdgeCut | (survivors.data[i].flags & EdgeViewCut);
    pieces.Push(survivors.data[i]);
  }
}

void BSPPolyObj::GroupFragments(Stack<Stack<BSPEdge>>& out) {
  if (visible.count == 0) return;
  std::int32_t largest = 0;
  for (std::int32_t i = 0; i < visible.count; ++i)
    if (visible.data[i].index > largest) largest = visible.data[i].index;
  out.SetCount(largest + 1);
  if (IsOutOfMemory()) return;

  // Each entry gets room for all its edges at once, rather than growing fragment by fragment.
  {
    Stack<std::int32_t> sizes;
    sizes.SetCount(out.count);
    if (IsOutOfMemory()) return;
    for (std::int32_t i = 0; i < visible.count; ++i) {
      const BSPPolygon& fragment = visible.data[i];
      if (fragment.index >= 0 && fragment.index < out.count)
        sizes.data[fragment.index] += fragment.edges.count;
    }
    for (std::int32_t j = 0; j < out.count; ++j) out.data[j].Reserve(sizes.data[j]);
  }

  for (std::int32_t i = 0; i < visible.count; ++i) {
    if (Poll1000(i, settings)) return;
    const BSPPolygon& fragment = visible.data[i];
    if (fragment.index < 0 || fragment.index >= out.count) continue;
    out.data[fragment.index].Append(fragment.edges);
  }

  const std::int32_t polygonCount = HostObject::TagDataCount(hostObject, kHostTagPolygons);
  const auto* host = static_cast<const std::int32_t*>(HostObject::TagData(hostObject, kHostTagPolygons));
  Stack<Point4> corners;  // one scratch stack serves every polygon in turn
  for (std::int32_t j = 0; j < out.count; ++j) {
    if (Poll1000(j, settings)) return;
    if (out.data[j].count == 0 || !host || j >= polygonCount) continue;
    const std::int32_t* q = host + 4 * static_cast<std::ptrdiff_t>(j);
    corners.count = 0;
    const std::int32_t n = q[2] == q[3] ? 3 : 4;
    for (std::int32_t k = 0; k < n; ++k)
      if (q[k] >= 0 && q[k] < points.count) corners.Push(points.data[q[k]]);
    MergeFragments(out.data[j], corners);
    if (IsOutOfMemory()) break;
  }
  visible.Clear();
  ProgressPoll();
}

namespace {

// What every output routine shares: the merged pieces and the face net, or nothing when the
// export is cancelled or out of memory on the way.
struct OutputFrame {
  Stack<Stack<BSPEdge>> pieces;
  ObjNetz net;

  bool Prepare(BSPPolyObj& object) {
    object.GroupFragments(pieces);
    if (MustStop(object.settings)) return false;
    net.Build(object.hostObject, object.polygons, object.points, pieces, &object.hostAdjacency);
    return !MustStop(object.settings);
  }

  // The net's lines of one kind, filed under the object's key with a white fill.
  void File(const BSPPolyObj& object, ShapeBucketList& buckets,
            void (ObjNetz::*collect)(Stack<LineSegment>&) const, std::int32_t kind) const;
};

ShapeBucketKey KeyOf(const BSPPolyObj& object, std::int32_t kind, RGBA fill) {
  const LineStyle& style = object.settings.lineStyle;
  ShapeBucketKey key;
  key.kind = kind;
  key.fillColour = fill;
  key.lineColour = style.lineRGBA;
  key.lineWidth = style.lineWidth == 0 ? 1 : TwipsFromWholePixels(style.lineWidth);
  key.source = &object;
  return key;
}

void OutputFrame::File(const BSPPolyObj& object, ShapeBucketList& buckets,
                       void (ObjNetz::*collect)(Stack<LineSegment>&) const,
                       std::int32_t kind) const {
  Stack<LineSegment> lines;
  (net.*collect)(lines);
  buckets.AddSegments(std::move(lines), KeyOf(object, kind, White()));
}

}  // namespace

void BSPPolyObj::EmitOutlines(ShapeBucketList& buckets) {
  OutputFrame frame;
  if (!frame.Prepare(*this)) return;
  frame.File(*this, buckets, &ObjNetz::CollectHardLines, ShapeBucketKey::kOutline);
  ProgressPoll();
  ReleasePolygons();
}

void BSPPolyObj::EmitOutlinesAndInner(ShapeBucketList& buckets) {
  OutputFrame frame;
  if (!frame.Prepare(*this)) return;
  frame.File(*this, buckets, &ObjNetz::CollectHardLines, ShapeBucketKey::kOutline);
  if (MustStop(settings)) return;
  if (settings.lineStyle.outlines)
    frame.File(*this, buckets, &ObjNetz::CollectInnerLines, ShapeBucketKey::kInner);
  ReleasePolygons();
}

void BSPPolyObj::EmitColorLines(ShapeBucketList& buckets) {
  OutputFrame frame;
  if (!frame.Prepare(*this)) return;
  Stack<ColorLineGroup> groups;
  frame.net.CollectLinesByColor(groups);
  for (std::int32_t g = 0; g < groups.count; ++g)
    buckets.AddSegments(std::move(groups.data[g].lines), KeyOf(*this, ShapeBucketKey::kInner, White()));
  if (MustStop(settings)) return;
  if (settings.lineStyle.creases)
    frame.File(*this, buckets, &ObjNetz::CollectCreaseLines, ShapeBucketKey::kCrease);
  ReleasePolygons();
}

void BSPPolyObj::EmitFilled(ShapeBucketList& buckets) {
  OutputFrame frame;
  if (!frame.Prepare(*this)) return;
  Stack<ColorLineGroup> groups;
  frame.net.CollectAreasByColor(groups);
  const bool outlines = settings.lineStyle.outlines != 0;
  // A group's area is filled up to its whole border; the outline and the lines leave out the
  // stretches of it that are no line (the frame's edge, the outline of what lies in front).
  for (std::int32_t g = 0; g < groups.count; ++g) {
    ColorLineGroup& group = groups.data[g];
    if (outlines) {
      buckets.AddSegments(std::move(group.area), std::move(group.boundary),
                          KeyOf(*this, ShapeBucketKey::kFillWithOutline, group.colour));
      buckets.AddSegments(std::move(group.lines), KeyOf(*this, ShapeBucketKey::kInner, group.colour));
    } else {
      buckets.AddSegments(std::move(group.area), KeyOf(*this, ShapeBucketKey::kFill, group.colour));
    }
  }
  if (MustStop(settings)) return;
  if (settings.lineStyle.creases)
    frame.File(*this, buckets, &ObjNetz::CollectCreaseLines, ShapeBucketKey::kCrease);
  ReleasePolygons();
}
