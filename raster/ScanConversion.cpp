// The depth-and-identity pass and the three colour passes of the mesh records. Both kinds walk
// the same rows, span ends and half-pixel sample positions with the same depth expression, so the
// colour sample of the front surface reproduces the stored depth exactly and colours its pixel.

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

constexpr double kStep = 0.5;
// Samples before this coordinate, or at or after the raster's size plus this margin, address no
// pixel (a pixel is trunc(c + 0.5)); walks skip them, which keeps a triangle whose corners project
// far off the screen from taking time in proportion to its size off the raster.
constexpr double kLowestSample = -2.0;
constexpr double kPastLastSample = 1.0;

// The first position of the walk start, start + 0.5, start + 1.0, ... that is not below `low`;
// the start itself when it is not below.
double FirstStepFrom(double start, double low) {
  if (start >= low) return start;
  return start + std::ceil((low - start) / kStep) * kStep;
}

// The row pixel of a sample's y, or false when it cannot address one.
bool RowOf(double y, std::int32_t& row) { return RoundToPixel(static_cast<float>(y), row); }

// One triangle corner as the passes carry it: screen x, y, depth, and in the colour passes the
// world position and the shading normal.
struct Corner {
  DVector screen;
  DVector position;
  DVector normal;
};

// One row of a triangle: the long edge's end (L, from A to C) and the short edge's end (S).
struct RowEnds {
  double y, xL, zL, xS, zS, tL, tS;
  bool upper;
};

void SortByY(Corner& a, Corner& b, Corner& c) {
  if (b.screen.y < a.screen.y) std::swap(a, b);
  if (c.screen.y < b.screen.y) std::swap(b, c);
  if (b.screen.y < a.screen.y) std::swap(a, b);
}

// Walks the rows of the sorted triangle: y = yA, yA + 0.5, ... below yB (upper part), then
// y = yB, yB + 0.5, ... below yC (lower part). A part of height 0 has no rows.
template <typename RowFn>
void WalkRows(const Corner& A, const Corner& B, const Corner& C, double height, RowFn&& row) {
  const DVector& a = A.screen;
  const DVector& b = B.screen;
  const DVector& c = C.screen;
  if (!std::isfinite(a.y) || !std::isfinite(c.y)) return;
  const double lastY = height + kPastLastSample;
  auto longEdge = [&](RowEnds& r) {
    r.xL = (r.y - a.y) * (c.x - a.x) / (c.y - a.y) + a.x;
    r.zL = (r.y - a.y) * (c.z - a.z) / (c.y - a.y) + a.z;
    r.tL = (r.y - a.y) / (c.y - a.y);
  };
  // One part: rows from the top of its short edge s0-s1 down to (not including) its bottom.
  auto part = [&](const DVector& s0, const DVector& s1, bool upper) {
    for (double y = FirstStepFrom(s0.y, kLowestSample); y < s1.y && y < lastY; y += kStep) {
      RowEnds r{};
      r.y = y;
      r.upper = upper;
      longEdge(r);
      r.xS = (y - s0.y) * (s1.x - s0.x) / (s1.y - s0.y) + s0.x;
      r.zS = (y - s0.y) * (s1.z - s0.z) / (s1.y - s0.y) + s0.z;
      r.tS = (y - s0.y) / (s1.y - s0.y);
      row(r);
    }
  };
  part(a, b, true);
  part(b, c, false);
}

// Walks the samples x = x1, x1 + 0.5, ... up to x2 of one span (ends already in order), calling
// sample(x, column) for those that address a column.
template <typename SampleFn>
void WalkSpan(double x1, double x2, double width, SampleFn&& sample) {
  if (!std::isfinite(x1) || !std::isfinite(x2)) return;
  const double lastX = width + kPastLastSample;
  for (double x = FirstStepFrom(x1, kLowestSample); x <= x2 && x < lastX; x += kStep) {
    // trunc(float(x) + 0.5). From kLowestSample up to lastX the conversion itself truncates;
    // a start that lies further off (after rounding) takes the checked way.
    std::int32_t column;
    if (x >= kLowestSample)
      column = static_cast<std::int32_t>(static_cast<double>(static_cast<float>(x)) + 0.5);
    else if (!RoundToPixel(static_cast<float>(x), column))
      continue;
    sample(x, column);
  }
}

// The depth of a span sample, the same expression in both passes.
float SpanDepth(double x, double x1, double z1, double z2, double w) {
  return static_cast<float>(z1 + ((x - x1) * (z2 - z1)) / w);
}

// The depth samples of one row span, plotted with the identity of the record's object.
void PlotDepthSpan(ZBuffer& zbuffer, double x1, double x2, double y, double z1, double z2,
                   IdPair id) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(z1, z2);
  }
  const double w = x2 - x1 == 0.0 ? 1.0 : x2 - x1;
  std::int32_t row;
  if (!RowOf(y, row) || row < 0 || row >= zbuffer.height || !zbuffer.depth || !zbuffer.ids) return;
  const std::int64_t rowStart = static_cast<std::int64_t>(row) * zbuffer.width;
  WalkSpan(x1, x2, zbuffer.width, [&](double x, std::int32_t column) {
    if (column < 0 || column >= zbuffer.width) return;
    zbuffer.PlotDepthAt(rowStart + column, SpanDepth(x, x1, z1, z2, w), id);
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

  // One span: the ends in order (x, depth, position and normal together); a sample is kept
  // when the depth the depth pass gave it is the pixel's front depth.
  void AddSpan(double x1, double x2, double y, double z1, double z2, DVector p1, DVector p2,
               DVector n1, DVector n2) {
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(z1, z2);
      std::swap(p1, p2);
      std::swap(n1, n2);
    }
    const double w = x2 - x1 == 0.0 ? 1.0 : x2 - x1;
    std::int32_t row;
    if (!RowOf(y, row) || row < 0 || row >= zbuffer_.height || !zbuffer_.depth) return;
    const float* depths = zbuffer_.depth + static_cast<std::int64_t>(row) * zbuffer_.width;
    if (spanCount_ == kShadeBatch) Flush();
    const Span span{x1, w, row, p1, p2, n1, n2};
    spans_[spanCount_++] = span;
    int first = count_;  // the samples before the span's entry was made
    WalkSpan(x1, x2, zbuffer_.width, [&](double x, std::int32_t column) {
      // Shading is pure, so a sample the raster will refuse (behind the front surface, behind
      // the eye or off the raster) is not shaded at all. The sample is written in any case and
      // kept by counting it, so the depth test, which depends on the data, takes no branch.
      if (column < 0 || column >= zbuffer_.width) return;
      const float depth = SpanDepth(x, x1, z1, z2, w);
      samples_[count_] = Sample{x, depth, column, spanCount_ - 1};
      count_ += (depth > 0.0f) & (depth <= depths[column]);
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
      const double t = (s.x - span.x1) / span.w;
      positions_[i] = Lerp(span.p1, span.p2, t);
      normals_[i] = Normalize(Lerp(span.n1, span.n2, t));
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
    double x1, w;
    std::int32_t row;
    DVector p1, p2, n1, n2;
  };
  struct Sample {
    double x;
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
               [&](const RowEnds& r) { PlotDepthSpan(*zbuffer, r.xL, r.xS, r.y, r.zL, r.zS, id); });
    });
  }
}

void MeshRecord::DrawDepthSpan(double x1, double x2, double y, double z1, double z2) {
  PlotDepthSpan(*zbuffer, x1, x2, y, z1, z2, HostListNode::UniqueId(object));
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
        samples.AddSpan(r.xL, r.xS, r.y, r.zL, r.zS, pL, pS, nL, nS);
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
  ColourSamples(*zbuffer, context, shade).AddSpan(x1, x2, y, z1, z2, p1, p2, n1, n2);
}

void MeshRecord::ShadeSpanSnappedNormal(double x1, double x2, double y, double z1, double z2,
                                        const DVector& p1, const DVector& p2, const DVector& n1,
                                        const DVector& n2, const MaterialInfo& material,
                                        const DVector& centre, const LightRecord& light) {
  SnappedNormalShader shader(light, centre, LiesInsideObjectBox(*this, light.position));
  const SpanContext context = ContextOf(object, camera);
  auto shade = EachSample(shader, material, context.eye);
  ColourSamples(*zbuffer, context, shade).AddSpan(x1, x2, y, z1, z2, p1, p2, n1, n2);
}

void MeshRecord::ShadeSpanTwoTone(double x1, double x2, double y, double z1, double z2,
                                  const DVector& p1, const DVector& p2, const DVector& n1,
                                  const DVector& n2, const MaterialInfo& material,
                                  const DVector& centre, const LightRecord& light) {
  const TwoToneShader shader(light, centre, LiesInsideObjectBox(*this, light.position));
  const SpanContext context = ContextOf(object, camera);
  auto shade = EachSample(shader, material, context.eye);
  ColourSamples(*zbuffer, context, shade).AddSpan(x1, x2, y, z1, z2, p1, p2, n1, n2);
}
