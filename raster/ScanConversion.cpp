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
#include "raster/PixelCoordinate.h"
#include "raster/ZBuffer.h"

namespace {

constexpr double kStep = 0.5;
// Samples before this coordinate, or at or after the raster's size plus this margin, address no
// pixel (a pixel is trunc(c + 0.5)); walks skip them, which keeps a triangle whose corners project
// far off the screen from taking time in proportion to its size off the raster.
constexpr double kLowestSample = -2.0;
constexpr double kPastLastSample = 1.0;

DVector Lerp(const DVector& a, const DVector& b, double t) {
  return DVector(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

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
  if (!RowOf(y, row)) return;
  WalkSpan(x1, x2, zbuffer.width, [&](double x, std::int32_t column) {
    zbuffer.PlotDepth(column, row, SpanDepth(x, x1, z1, z2, w), id);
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

// One colour span: the ends in order (x, depth, position and normal together), each sample
// shaded by `shade`(position, normal, eye) and plotted at the depth the depth pass gave it.
template <typename ShadeFn>
void ShadeSpan(ZBuffer& zbuffer, const SpanContext& context, double x1, double x2, double y,
               double z1, double z2, DVector p1, DVector p2, DVector n1, DVector n2,
               ShadeFn&& shade) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(z1, z2);
    std::swap(p1, p2);
    std::swap(n1, n2);
  }
  const double w = x2 - x1 == 0.0 ? 1.0 : x2 - x1;
  std::int32_t row;
  if (!RowOf(y, row) || row < 0 || row >= zbuffer.height || !zbuffer.depth) return;
  const float* depths = zbuffer.depth + static_cast<std::int64_t>(row) * zbuffer.width;
  WalkSpan(x1, x2, zbuffer.width, [&](double x, std::int32_t column) {
    // Shading is pure, so a sample the raster will refuse (behind the front surface, behind
    // the eye or off the raster) is not shaded at all.
    if (column < 0 || column >= zbuffer.width) return;
    const float depth = SpanDepth(x, x1, z1, z2, w);
    if (!(depth > 0.0f && depth <= depths[column])) return;
    const double t = (x - x1) / w;
    const DVector position = Lerp(p1, p2, t);
    const DVector normal = Normalize(Lerp(n1, n2, t));
    const FVector colour = shade(position, normal, context.eye);
    zbuffer.PlotColour(column, row, depth, colour, context.id);
  });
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
    Corner a{projected[p[0]], {}, {}}, b{projected[p[1]], {}, {}}, c{projected[p[2]], {}, {}};
    SortByY(a, b, c);
    WalkRows(a, b, c, zbuffer->height,
             [&](const RowEnds& r) { PlotDepthSpan(*zbuffer, r.xL, r.xS, r.y, r.zL, r.zS, id); });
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
  SnappedNormalShader snapped(oneLight, centre);
  const TwoToneShader twoTone(oneLight, centre);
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
    SortByY(a, b, c);
    WalkRows(a, b, c, zbuffer->height, [&](const RowEnds& r) {
      const DVector pL = Lerp(a.position, c.position, r.tL);
      const DVector nL = Normalize(Lerp(a.normal, c.normal, r.tL));
      const DVector pS = r.upper ? Lerp(a.position, b.position, r.tS) : Lerp(b.position, c.position, r.tS);
      const DVector nS = Normalize(r.upper ? Lerp(a.normal, b.normal, r.tS) : Lerp(b.normal, c.normal, r.tS));
      FVector colour;
      switch (rule) {
        case ColourRule::Quantized:
          ShadeSpan(*zbuffer, context, r.xL, r.xS, r.y, r.zL, r.zS, pL, pS, nL, nS,
                    [&](const DVector& sp, const DVector& sn, const DVector& eye) {
                      return ShadeQuantized(*material, colour, sp, sn, frameLights, eye);
                    });
          break;
        case ColourRule::SnappedNormal:
          ShadeSpan(*zbuffer, context, r.xL, r.xS, r.y, r.zL, r.zS, pL, pS, nL, nS,
                    [&](const DVector& sp, const DVector& sn, const DVector& eye) {
                      return snapped.Shade(*material, colour, sp, sn, eye);
                    });
          break;
        case ColourRule::TwoTone:
          ShadeSpan(*zbuffer, context, r.xL, r.xS, r.y, r.zL, r.zS, pL, pS, nL, nS,
                    [&](const DVector& sp, const DVector& sn, const DVector& eye) {
                      return twoTone.Shade(*material, colour, sp, sn, eye);
                    });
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
  ShadeSpan(*zbuffer, ContextOf(object, camera), x1, x2, y, z1, z2, p1, p2, n1, n2,
            [&](const DVector& p, const DVector& n, const DVector& eye) {
              FVector colour;
              return ShadeQuantized(material, colour, p, n, frameLights, eye);
            });
}

void MeshRecord::ShadeSpanSnappedNormal(double x1, double x2, double y, double z1, double z2,
                                        const DVector& p1, const DVector& p2, const DVector& n1,
                                        const DVector& n2, const MaterialInfo& material,
                                        const DVector& centre, const LightRecord& light) {
  SnappedNormalShader shader(light, centre);
  ShadeSpan(*zbuffer, ContextOf(object, camera), x1, x2, y, z1, z2, p1, p2, n1, n2,
            [&](const DVector& p, const DVector& n, const DVector& eye) {
              FVector colour;
              return shader.Shade(material, colour, p, n, eye);
            });
}

void MeshRecord::ShadeSpanTwoTone(double x1, double x2, double y, double z1, double z2,
                                  const DVector& p1, const DVector& p2, const DVector& n1,
                                  const DVector& n2, const MaterialInfo& material,
                                  const DVector& centre, const LightRecord& light) {
  const TwoToneShader shader(light, centre);
  ShadeSpan(*zbuffer, ContextOf(object, camera), x1, x2, y, z1, z2, p1, p2, n1, n2,
            [&](const DVector& p, const DVector& n, const DVector& eye) {
              FVector colour;
              return shader.Shade(material, colour, p, n, eye);
            });
}
