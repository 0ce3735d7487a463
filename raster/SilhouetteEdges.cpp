// Silhouette and crease lines of a mesh record, drawn over its filled regions.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "bsp/CreaseRule.h"
#include "host/HostListNode.h"
#include "host/HostSelection.h"
#include "movie/HFPolygon.h"
#include "movie/Polyline.h"
#include "movie/PolylineTools.h"
#include "raster/CoverageMask.h"
#include "raster/EdgeSamples.h"
#include "raster/LineVisibility.h"
#include "raster/MeshRecord.h"
#include "raster/ZBuffer.h"

namespace {

constexpr double kChainTolerance = 0.0001;  // pixels per axis
constexpr std::int32_t kLineWidth = 20;     // twips: one pixel, whatever the settings say

// Off the raster every pixel a sample tests holds depth 0, so there a sample is visible exactly
// when its depth is at most 0. That changes at most once along the edge, as the depth is
// monotone in the sample index: of a stretch of samples off the raster only the first and the
// one where the depth crosses 0 can open or close a run. The samples near the raster are taken
// one by one; however long the edge, they are about as many as the raster is wide.
void ClipToVisible(const ZBuffer& zbuffer, const LineVisibility& visibility, const DVector& p,
                   const DVector& q, Stack<LineSegment>& out) {
  const EdgeSamples samples(p, q);
  auto visible = [&](const DVector& s) {
    return visibility.Visible(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z));
  };
  bool open = visible(p);
  DVector start(p.x, p.y, 0.0);
  // Sample s opens or closes a run; afterwards open tells whether that sample was visible.
  auto take = [&](double s) {
    const DVector sample = samples.At(s);
    const bool seen = visible(sample);
    if (open && !seen) {
      out.Push(LineSegment{start, DVector(sample.x, sample.y, 0.0)});
      open = false;
    } else if (!open && seen) {
      start = DVector(sample.x, sample.y, 0.0);
      open = true;
    }
  };
  auto takeOffRaster = [&](double first, double last) {
    if (first > last) return;
    take(first);
    const bool was = open;
    const double change = EdgeSamples::FirstWhere(
        first, last, [&](double s) { return visible(samples.At(s)) != was; });
    if (change <= last) take(change);
  };
  // Four pixels off the raster, all nine pixels a sample tests lie outside it.
  constexpr float kMargin = 4.0f;
  const EdgeSamples::Window near = samples.NearRaster(zbuffer.width, zbuffer.height, kMargin);
  if (near.first > near.last) {
    takeOffRaster(1.0, samples.Last());
  } else {
    takeOffRaster(1.0, EdgeSamples::Previous(near.first));
    for (double s = near.first; s <= near.last; s = EdgeSamples::Next(s)) take(s);
    takeOffRaster(EdgeSamples::Next(near.last), samples.Last());
  }
  if (open) out.Push(LineSegment{start, DVector(q.x, q.y, 0.0)});
}

// The visibility test for an edge of the record's faces `faces` (one or two).
LineVisibility EdgeVisibility(const MeshRecord& m, std::initializer_list<std::int32_t> faces) {
  LineVisibility visibility(*m.zbuffer);
  if (!m.points) return visibility;  // without camera-space points the faces are not known
  const ViewClip clip = m.Clip();
  const IdPair id = HostListNode::UniqueId(m.object);
  for (const std::int32_t face : faces) {
    const std::int32_t* p = m.polygons + 4 * face;
    const DVector a = m.CameraPoint(p[0]), b = m.CameraPoint(p[1]), c = m.CameraPoint(p[2]);
    InverseDepthPlane plane;
    if (clip.InverseDepthOf(a, b, c, plane)) visibility.AddOwnFace(plane, std::min({a.z, b.z, c.z}), id);
  }
  return visibility;
}

}  // namespace

void MeshRecord::ClipSegmentToVisible(const DVector& p, const DVector& q, Stack<LineSegment>& out) const {
  if (zbuffer) ClipToVisible(*zbuffer, LineVisibility(*zbuffer), p, q, out);
}

void MeshRecord::AddSilhouetteEdge(std::int32_t polygon, std::int32_t a, std::int32_t b,
                                   Stack<LineSegment>& out) {
  const std::int32_t n = NeighbourAcrossEdge(polygon, a, b);
  if (n != -1 && !backFaces->IsSelected(n)) return;  // a front neighbour: no silhouette
  DVector p, q;
  if (zbuffer && EdgeInView(a, b, p, q)) ClipToVisible(*zbuffer, EdgeVisibility(*this, {polygon}), p, q, out);
}

void MeshRecord::AddCreaseEdge(std::int32_t polygon, std::int32_t a, std::int32_t b,
                               Stack<LineSegment>& out) {
  const float k = CreaseLimit(settings.lineStyle.creaseAngle);
  const std::int32_t n = NeighbourAcrossEdge(polygon, a, b);
  // Each edge between two front faces is looked at once, from its lower-numbered polygon.
  if (n == -1 || backFaces->IsSelected(n) || n < polygon) return;
  if (!IsCrease(faceNormals[n], faceNormals[polygon], k)) return;
  DVector p, q;
  if (zbuffer && EdgeInView(a, b, p, q)) ClipToVisible(*zbuffer, EdgeVisibility(*this, {polygon, n}), p, q, out);
}

bool MeshRecord::EdgeInView(std::int32_t a, std::int32_t b, DVector& p, DVector& q) const {
  p = projected[a];
  q = projected[b];
  const ViewClip clip = Clip();
  if (!clip.Needs(p) && !clip.Needs(q)) return true;
  // A record given only screen points cannot be clipped: only what lies in front is drawn.
  if (!points) return p.z >= ViewClip::kNearDepth && q.z >= ViewClip::kNearDepth;
  DVector ca = CameraPoint(a), cb = CameraPoint(b);
  if (!clip.ClipSegment(ca, cb)) return false;
  p = clip.Project(ca);
  q = clip.Project(cb);
  return true;
}

namespace {

// Chains the pieces and appends a line shape for every valid polyline; with a mask, each valid
// polyline is first drawn into it.
void MakeLineShapes(Stack<LineSegment>& pieces, CoverageMask* mask, const RGBA& colour,
                    Stack<HFObject*>& shapes, bool needTwoPoints) {
  PolylineList list;
  ChainSegments(pieces, list, kChainTolerance);
  for (std::int32_t i = 0; i < list.count; ++i) {
    Polyline* polyline = list.data[i];
    if (!polyline) continue;
    SimplifyPolyline(*polyline, 0);
    if ((needTwoPoints && polyline->count < 2) || !IsValidPolyline(*polyline)) continue;
    if (mask) mask->DrawPolyline(*polyline);
    HFPolygon* shape = PolylineToHFPolygon(*polyline);
    if (!shape) continue;
    shape->fillType = FillType::None;
    shape->SetLineColor(colour);
    shape->lineWidth = kLineWidth;
    const std::int32_t before = shapes.count;
    shapes.Push(shape);
    if (shapes.count == before) delete shape;
  }
  pieces.Clear();
}

}  // namespace

void MeshRecord::CollectSilhouetteEdges(Stack<HFObject*>& shapes) {
  Stack<LineSegment> pieces;
  if (!CollectEdges(&MeshRecord::AddSilhouetteEdge, pieces)) return;
  // Cut against the silhouettes of earlier records only: the mask is drawn after the record.
  if (coverageMask) coverageMask->ClipToUncovered(pieces);
  MakeLineShapes(pieces, coverageMask, settings.lineStyle.lineRGBA, shapes, false);
}

void MeshRecord::CollectCreaseEdges(Stack<HFObject*>& shapes) {
  Stack<LineSegment> pieces;
  if (!CollectEdges(&MeshRecord::AddCreaseEdge, pieces)) return;
  MakeLineShapes(pieces, nullptr, settings.lineStyle.lineRGBA, shapes, true);
}

bool MeshRecord::CollectEdges(EdgeTest test, Stack<LineSegment>& pieces) {
  if (!projected || !backFaces || !faceNormals) return false;
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    if (backFaces->IsSelected(i)) continue;
    const std::int32_t* p = polygons + 4 * i;
    (this->*test)(i, p[0], p[1], pieces);
    (this->*test)(i, p[1], p[2], pieces);
    (this->*test)(i, p[2], p[0], pieces);
  }
  return true;
}
