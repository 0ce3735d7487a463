// The depth-and-identity pass and the three colour passes of the mesh records.
//
// A triangle owns the pixels whose centres lie inside it on the screen; pixel p covers
// [p - 0.5, p + 0.5), so its centre is the whole coordinate p. A centre on an edge belongs to the
// triangle that lies right of the edge or below it (a span takes its left end and not its right
// one, a triangle its top row and not its bottom one), and an edge's x on a row is worked out
// from its own two ends in the same order whichever triangle asks: two triangles that share an
// edge therefore never both own a pixel on it and never both leave it, however thin they are.
//
// Depth is interpolated with perspective: across a projected triangle the reciprocal of the
// camera-space depth is linear in screen space, and so is any attribute divided by the depth.
// Rows and spans carry the reciprocal depth and the weights of their ends worked out from it,
// and the raster keeps the true depth 1 / (1 / z). Both kinds of pass walk the same rows, span
// ends and samples with the same depth expression, so the colour sample of the front surface
// reproduces the stored depth exactly and colours its pixel.

#include <cmath>
#include <utility>

#include "bsp/MaterialInfo.h"
#include "export/LightRecord.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "raster/CartoonShading.h"
#include "raster/MeshRecord.h"
#include "raster/ObjectBox.h"
#include "raster/PixelCoordinate.h"
#include "raster/ZBuffer.h"

namespace {

// The first pixel centre (whole coordinate) not left of c and not below `low`. NaN stays NaN,
// which no walk's test lets through.
double FirstCentre(double c, double low) { return c < low ? low : std::ceil(c); }

// The row pixel of a sample's y, or false when it cannot address one.
bool RowOf(double y, std::int32_t& row) { return RoundToPixel(static_cast<float>(y), row); }

// One triangle corner as the passes carry it: screen x, y, depth, and in the colour passes the
// world position and the shading normal.
struct Corner {
  DVector screen;
  DVector position;
  DVector normal;
};

// One row of a triangle: the long edge's end (L, from A to C) and the short edge's end (S), each
// with its x, its reciprocal depth r and the weight t of the edge's lower corner in the
// attributes there.
struct RowEnds {
  double y, xL, rL, xS, rS, tL, tS;
  bool upper;
};

// Where an edge from `top` to `bottom` (top.y < bottom.y) crosses row y, as every triangle on the
// edge works it out.
struct EdgeCrossing {
  double x, r, t;
};
EdgeCrossing CrossEdge(const DVector& top, const DVector& bottom, double y) {
  const double s = (y - top.y) / (bottom.y - top.y);
  const double x = (y - top.y) * (bottom.x - top.x) / (bottom.y - top.y) + top.x;
  const double rTop = 1.0 / top.z, rBottom = 1.0 / bottom.z;
  const double r = rTop + s * (rBottom - rTop);
  return EdgeCrossing{x, r, s * rBottom / r};
}

void SortByY(Corner& a, Corner& b, Corner& c) {
  if (b.screen.y < a.screen.y) std::swap(a, b);
  if (c.screen.y < b.screen.y) std::swap(b, c);
  if (b.screen.y < a.screen.y) std::swap(a, b);
}

// Walks the pixel rows of the sorted triangle that lie on the raster: whole y from yA up to
// (not including) yB with the short edge A-B (upper part), then from yB up to yC with B-C
// (lower part). A part of height 0 has no rows.
template <typename RowFn>
void WalkRows(const Corner& A, const Corner& B, const Corner& C, double height, RowFn&& row) {
  const DVector& a = A.screen;
  const DVector& b = B.screen;
  const DVector& c = C.screen;
  if (!std::isfinite(a.y) || !std::isfinite(b.y) || !std::isfinite(c.y)) return;
  auto part = [&](const DVector& s0, const DVector& s1, bool upper) {
    for (double y = FirstCentre(s0.y, 0.0); y < s1.y && y < height; y += 1.0) {
      RowEnds r{};
      r.y = y;
      r.upper = upper;
      const EdgeCrossing l = CrossEdge(a, c, y), s = CrossEdge(s0, s1, y);
      r.xL = l.x, r.rL = l.r, r.tL = l.t;
      r.xS = s.x, r.rS = s.r, r.tS = s.t;
      row(r);
    }
  };
  part(a, b, true);
  part(b, c, false);
}

// Walks the pixel centres x of one span from its left end x1 up to (not including) its right
// end x2 (ends already in order) that lie on the raster, calling sample(x, column).
template <typename SampleFn>
void WalkSpan(double x1, double x2, double width, SampleFn&& sample) {
  if (!std::isfinite(x1) || !std::isfinite(x2)) return;
  for (double x = FirstCentre(x1, 0.0); x < x2 && x < width; x += 1.0)
    sample(x, static_cast<std::int32_t>(x));
}

// A span sample: its depth, and the weight of the span's right end in the attributes there.
// The same expressions in both passes.
struct SpanPoint {
  float depth;
  double weight;
};
SpanPoint SpanSample(double x, double x1, double r1, double r2, double w) {
  const double t = (x - x1) / w;
  const double r = r1 + t * (r2 - r1);
  return SpanPoint{static_cast<float>(1.0 / r), t * r2 / r};
}

// The depth samples of one row span (ends as x and reciprocal depth), plotted with the identity
// of the record's object.
void PlotDepthSpan(ZBuffer& zbuffer, double x1, double x2, double y, double r1, double r2,
                   IdPair id) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(r1, r2);
  }
  const double w = x2 - x1 == 0.0 ? 1.0 : x2 - x1;
  std::int32_t row;
  if (!RowOf(y, row) || row < 0 || row >= zbuffer.height || !zbuffer.depth || !zbuffer.ids) return;
  const std::int64_t rowStart = static_cast<std::int64_t>(row) * zbuffer.width;
  WalkSpan(x1, x2, zbuffer.width, [&](double x, std::int32_t column) {
    zbuffer.PlotDepthAt(rowStart + column, SpanSample(x, x1, r1, r2, w).depth, id);
  });
}

// What a colour span needs besides its ends: the identity written with every sample and the
// eye, both the same for every span of a record.
struct SpanContext {
  IdPair id;
  DVector eye;
};

SpanContext ContextOf(const HostNodeData* object, const HostNodeData* camera) {
  float m[12];
  (void)HostObject::GlobalMatrix(camera, m);  // zeros for a node without one
  return SpanContext{HostListNode::UniqueId(object), DVector(m[0], m[1], m[2])};
}

// The colour samples of one triangle (or one span) and one material. Walking a span only finds
// the samples that lie on the front surface; they are kept and shaded together a batch at a
// time, which lets the shading of one sample overlap with the next rather than wait behind the
// unpredictable depth test of every sample in between. The depth test reads only depths, which
// no colour plot changes, so shading and plotting later, in the same order, colours the raster
// exactly as plotting each sample at once. `shade`(count, positions, normals, colours) colours
// a batch; the rest is flushed when the batch is destroyed.
template <typename ShadeFn>
class ColourSamples {
 public:
  ColourSamples(ZBuffer& zbuffer, const SpanContext& context, ShadeFn& shade)
      : zbuffer_(zbuffer), context_(context), shade_(shade) {}
  ~ColourSamples() { Flush(); }
  ColourSamples(const ColourSamples&) = delete;
  ColourSamples& operator=(const ColourSamples&) = delete;

  // One span: the ends (x, reciprocal depth, position and normal), put in order; a sample is
  // kept when the depth the depth pass gave it is the pixel's front depth.
  void AddSpan(double x1, double x2, double y, double r1, double r2, DVector p1, DVector p2,
               DVector n1, DVector n2) {
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(r1, r2);
      std::swap(p1, p2);
      std::swap(n1, n2);
    }
    const double w = x2 - x1 == 0.0 ? 1.0 : x2 - x1;
    std::int32_t row;
    if (!RowOf(y, row) || row < 0 || row >= zbuffer_.height || !zbuffer_.depth) return;
    const float* depths = zbuffer_.depth + static_cast<std::int64_t>(row) * zbuffer_.width;
    if (spanCount_ == kShadeBatch) Flush();
    const Span span{row, p1, p2, n1, n2};
    spans_[spanCount_++] = span;
    int first = count_;  // the samples before the span's entry was made
    WalkSpan(x1, x2, zbuffer_.width, [&](double x, std::int32_t column) {
      // Shading is pure, so a sample the raster will refuse (behind the front surface, behind
      // the eye or off the raster) is not shaded at all. The sample is written in any case and
      // kept by counting it, so the depth test, which depends on the data, takes no branch.
      const SpanPoint point = SpanSample(x, x1, r1, r2, w);
      samples_[count_] = Sample{point.weight, point.depth, column, spanCount_ - 1};
      count_ += (point.depth > 0.0f) & (point.depth <= depths[column]);
      if (count_ == kShadeBatch) {
        Flush();
        spans_[spanCount_++] = span;
        first = 0;
      }
    });
    if (count_ == first) --spanCount_;  // no sample of the span kept since its entry was made
  }

  void Flush() {
    for (int i = 0; i < count_; ++i) {
      const Sample& s = samples_[i];
      const Span& span = spans_[s.span];
      positions_[i] = Lerp(span.p1, span.p2, s.weight);
      normals_[i] = Normalize(Lerp(span.n1, span.n2, s.weight));
    }
    if (count_ > 0) shade_(count_, positions_, normals_, colours_);
    for (int i = 0; i < count_; ++i)
      zbuffer_.PlotColour(samples_[i].column, spans_[samples_[i].span].row, samples_[i].depth,
                          colours_[i], context_.id);
    count_ = 0;
    spanCount_ = 0;
  }

 private:
  struct Span {
    std::int32_t row;
    DVector p1, p2, n1, n2;
  };
  struct Sample {
    double weight;  // of the span's right end
    float depth;
    std::int32_t column;
    int span;
  };

  ZBuffer& zbuffer_;
  const SpanContext& context_;
  ShadeFn& shade_;
  Span spans_[kShadeBatch];
  Sample samples_[kShadeBatch];
  int spanCount_ = 0;
  int count_ = 0;
  DVector positions_[kShadeBatch];
  DVector normals_[kShadeBatch];
  FVector colours_[kShadeBatch];
};

// Batch shaders over the one-sample rules.
auto QuantizedBatch(const MaterialInfo& material, const Stack<LightRecord*>& lights,
                    const DVector& eye) {
  return [&material, &lights, &eye](int count, const DVector* p, const DVector* n, FVector* out) {
    ShadeQuantizedBatch(material, count, p, n, lights, eye, out);
  };
}

template <typename Shader>
auto EachSample(Shader& shader, const MaterialInfo& material, const DVector& eye) {
  return [&shader, &material, &eye](int count, const DVector* p, const DVector* n, FVector* out) {
    for (int i = 0; i < count; ++i) {
      FVector colour;
      out[i] = shader.Shade(material, colour, p[i], n[i], eye);
    }
  };
}

// Calls draw(a, b, c) for the triangle of corners a, b, c of polygon corners p, or, when it
// reaches behind the near plane or far off the frame, for the triangles of its part in view.
template <typename Draw>
void InView(const MeshRecord& m, const std::int32_t* p, const Corner& a, const Corner& b,
            const Corner& c, Draw&& draw) {
  const ViewClip clip = m.Clip();
  if (!m.points || !(clip.Needs(a.screen) || clip.Needs(b.screen) || clip.Needs(c.screen))) {
    draw(a, b, c);
    return;
  }
  const Corner* corners[3] = {&a, &b, &c};
  ViewClip::Vertex in[3], out[ViewClip::kMaxVertices];
  for (int k = 0; k < 3; ++k) in[k] = {m.CameraPoint(p[k]), corners[k]->position, corners[k]->normal};
  const int n = clip.ClipPolygon(in, 3, out);
  auto corner = [&](const ViewClip::Vertex& v) { return Corner{clip.Project(v.camera), v.position, v.normal}; };
  for (int k = 1; k + 1 < n; ++k) draw(corner(out[0]), corner(out[k]), corner(out[k + 1]));
}

}  // namespace

bool MeshRecord::IsDrawn(std::int32_t polygon) const {
  return !(culledPolygons && culledPolygons->IsSelected(polygon)) &&
         !(backFaces && backFaces->IsSelected(polygon));
}

void MeshRecord::DrawDepthIds() {
  if (!zbuffer || !projected) return;
  const IdPair id = HostListNode::UniqueId(object);
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    if (!IsDrawn(i)) continue;
    const std::int32_t* p = polygons + 4 * i;
    const Corner a{projected[p[0]], {}, {}}, b{projected[p[1]], {}, {}}, c{projected[p[2]], {}, {}};
    InView(*this, p, a, b, c, [&](Corner ta, Corner tb, Corner tc) {
      SortByY(ta, tb, tc);
      WalkRows(ta, tb, tc, zbuffer->height,
               [&](const RowEnds& r) { PlotDepthSpan(*zbuffer, r.xL, r.xS, r.y, r.rL, r.rS, id); });
    });
  }
}

void MeshRecord::DrawDepthSpan(double x1, double x2, double y, double z1, double z2) {
  PlotDepthSpan(*zbuffer, x1, x2, y, 1.0 / z1, 1.0 / z2, HostListNode::UniqueId(object));
}

void MeshRecord::DrawShadedQuantized() { DrawShaded(ColourRule::Quantized); }
void MeshRecord::DrawShadedSnappedNormal() { DrawShaded(ColourRule::SnappedNormal); }
void MeshRecord::DrawShadedTwoTone() { DrawShaded(ColourRule::TwoTone); }

void MeshRecord::DrawShaded(ColourRule rule) {
  if (!zbuffer || !projected) return;
  const DVector centre = Centre();
  const LightRecord* light = nullptr;
  if (rule != ColourRule::Quantized) {
    light = NearestLight(centre);
    if (!light) return;
  }
  // What stays the same from span to span: the identity, the eye and the light's direction.
  const SpanContext context = ContextOf(object, camera);
  const Stack<LightRecord*> none;
  const Stack<LightRecord*>& frameLights = lights ? *lights : none;
  const LightRecord& oneLight = light ? *light : LightRecord();
  // Seen from the centre of a room, a lamp inside it lies beyond the walls on its own side, which
  // would turn them away from it: a light inside the object's box is seen from each sample.
  const bool fromSample = light && LiesInsideObjectBox(*this, light->position);
  SnappedNormalShader snapped(oneLight, centre, fromSample);
  const TwoToneShader twoTone(oneLight, centre, fromSample);
  for (std::int32_t i = 0; i < polygonCount; ++i) {
    if (!IsDrawn(i)) continue;
    const MaterialInfo* material = MaterialForPolygon(i);
    if (!material) continue;
    const std::int32_t* p = polygons + 4 * i;
    Corner a, b, c;
    VertexNormals(i, a.normal, b.normal, c.normal);
    Corner* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      corners[k]->screen = projected[p[k]];
      corners[k]->position = objectMatrix.ApplyToPoint(points[p[k]]);
    }
    // One triangle in view, its corners sorted by y.
    auto triangle = [&](Corner a, Corner b, Corner c, auto&& shade) {
      SortByY(a, b, c);
      ColourSamples samples(*zbuffer, context, shade);
      WalkRows(a, b, c, zbuffer->height, [&](const RowEnds& r) {
        const DVector pL = Lerp(a.position, c.position, r.tL);
        const DVector nL = Normalize(Lerp(a.normal, c.normal, r.tL));
        const DVector pS =
            r.upper ? Lerp(a.position, b.position, r.tS) : Lerp(b.position, c.position, r.tS);
        const DVector nS = Normalize(r.upper ? Lerp(a.normal, b.normal, r.tS)
                                             : Lerp(b.normal, c.normal, r.tS));
        samples.AddSpan(r.xL, r.xS, r.y, r.rL, r.rS, pL, pS, nL, nS);
      });
    };
    InView(*this, p, a, b, c, [&](const Corner& ta, const Corner& tb, const Corner& tc) {
      switch (rule) {
        case ColourRule::Quantized:
          triangle(ta, tb, tc, QuantizedBatch(*material, frameLights, context.eye));
          break;
        case ColourRule::SnappedNormal:
          triangle(ta, tb, tc, EachSample(snapped, *material, context.eye));
          break;
        case ColourRule::TwoTone:
          triangle(ta, tb, tc, EachSample(twoTone, *material, context.eye));
          break;
      }
    });
  }
}

void MeshRecord::ShadeSpanQuantized(double x1, double x2, double y, double z1, double z2,
                                    const DVector& p1, const DVector& p2, const DVector& n1,
                                    const DVector& n2, const MaterialInfo& material) {
  const Stack<LightRecord*> none;
  const Stack<LightRecord*>& frameLights = lights ? *lights : none;
  const SpanContext context = ContextOf(object, camera);
  auto shade = QuantizedBatch(material, frameLights, context.eye);
  ColourSamples(*zbuffer, context, shade).AddSpan(x1, x2, y, 1.0 / z1, 1.0 / z2, p1, p2, n1, n2);
}

void MeshRecord::ShadeSpanSnappedNormal(double x1, double x2, double y, double z1, double z2,
                                        const DVector& p1, const DVector& p2, const DVector& n1,
                                        const DVector& n2, const MaterialInfo& material,
                                        const DVector& centre, const LightRecord& light) {
  SnappedNormalShader shader(light, centre, LiesInsideObjectBox(*this, light.position));
  const SpanContext context = ContextOf(object, camera);
  auto shade = EachSample(shader, material, context.eye);
  ColourSamples(*zbuffer, context, shade).AddSpan(x1, x2, y, 1.0 / z1, 1.0 / z2, p1, p2, n1, n2);
}

void MeshRecord::ShadeSpanTwoTone(double x1, double x2, double y, double z1, double z2,
                                  const DVector& p1, const DVector& p2, const DVector& n1,
                                  const DVector& n2, const MaterialInfo& material,
                                  const DVector& centre, const LightRecord& light) {
  const TwoToneShader shader(light, centre, LiesInsideObjectBox(*this, light.position));
  const SpanContext context = ContextOf(object, camera);
  auto shade = EachSample(shader, material, context.eye);
  ColourSamples(*zbuffer, context, shade).AddSpan(x1, x2, y, 1.0 / z1, 1.0 / z2, p1, p2, n1, n2);
}
