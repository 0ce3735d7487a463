#include "raster/ViewClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

DVector ViewClip::Project(const DVector& c) const {
  const double x = scale_ * c.x / c.z;
  const double y = scale_ * c.y / c.z;
  return DVector(halfWidth_ + x, height_ - (halfHeight_ + y), c.z);
}

bool ViewClip::Needs(const DVector& p) const {
  return p.z < kNearDepth || p.x < -width_ || p.x > 2.0 * width_ || p.y < -height_ ||
         p.y > 2.0 * height_;
}

double ViewClip::Side(int plane, const DVector& c) const {
  const double s = scale_, m = kFrameMargin;
  switch (plane) {
    case 0: return c.z - kNearDepth;
    case 1: return (halfWidth_ + m) * c.z + s * c.x;            // x >= -margin
    case 2: return (width_ + m - halfWidth_) * c.z - s * c.x;   // x <= width + margin
    case 3: return (height_ + m - halfHeight_) * c.z - s * c.y; // y >= -margin
    default: return (halfHeight_ + m) * c.z + s * c.y;          // y <= height + margin
  }
}

int ViewClip::ClipPolygon(const Vertex* in, int count, Vertex* out) const {
  // Each plane adds at most one corner; the two buffers take turns.
  Vertex buffers[2][kMaxVertices + 1];
  const Vertex* from = in;
  int n = std::min(count, kMaxVertices);
  for (int plane = 0; plane < kPlanes && n > 0; ++plane) {
    Vertex* to = buffers[plane % 2];
    int kept = 0;
    for (int i = 0; i < n && kept < kMaxVertices; ++i) {
      const Vertex& previous = from[(i + n - 1) % n];
      const Vertex& current = from[i];
      const double fp = Side(plane, previous.camera), fc = Side(plane, current.camera);
      if ((fp >= 0.0) != (fc >= 0.0)) {
        // Cut from the corner inside towards the one outside, so that the triangle on the other
        // side of the edge, which walks it the other way, cuts it at the very same point.
        const bool previousInside = fp >= 0.0;
        const Vertex& inside = previousInside ? previous : current;
        const Vertex& outside = previousInside ? current : previous;
        const double fi = previousInside ? fp : fc, fo = previousInside ? fc : fp;
        const double t = fi / (fi - fo);
        Vertex cut{Lerp(inside.camera, outside.camera, t), Lerp(inside.position, outside.position, t),
                   Lerp(inside.normal, outside.normal, t)};
        if (plane == 0) cut.camera.z = kNearDepth;
        to[kept++] = cut;
      }
      if (fc >= 0.0 && kept < kMaxVertices) to[kept++] = current;
    }
    from = to;
    n = kept;
  }
  std::copy(from, from + n, out);
  return n;
}

bool ViewClip::ClipSegment(DVector& a, DVector& b) const {
  double t0 = 0.0, t1 = 1.0;
  bool nearAtA = false, nearAtB = false;
  for (int plane = 0; plane < kPlanes; ++plane) {
    const double fa = Side(plane, a), fb = Side(plane, b);
    if (!(fa >= 0.0) && !(fb >= 0.0)) return false;
    if (fa < 0.0) {
      const double t = fa / (fa - fb);
      if (t > t0) t0 = t, nearAtA = plane == 0;
    } else if (fb < 0.0) {
      const double t = fa / (fa - fb);
      if (t < t1) t1 = t, nearAtB = plane == 0;
    }
  }
  if (t0 > t1) return false;
  const DVector from = a, to = b;
  a = Lerp(from, to, t0);
  b = Lerp(from, to, t1);
  if (nearAtA) a.z = kNearDepth;
  if (nearAtB) b.z = kNearDepth;
  return true;
}

double InverseDepthPlane::NearestDepthOver(std::int32_t x, std::int32_t y) const {
  // The inverse depth is largest at one of the square's corners.
  const double largest = a * x + b * y + c + 0.5 * (std::fabs(a) + std::fabs(b));
  return largest > 0.0 ? 1.0 / largest : std::numeric_limits<double>::infinity();
}

bool ViewClip::InverseDepthOf(const DVector& a, const DVector& b, const DVector& c,
                              InverseDepthPlane& plane) const {
  // The plane n . p = d holds the camera-space point z (u, v, 1) that projects to screen
  // (halfWidth + scale u, height - halfHeight - scale v), so 1 / z = (n . (u, v, 1)) / d.
  const DVector n = Cross(Minus(b, a), Minus(c, a));
  const double d = Dot(n, a);
  if (!(d != 0.0) || !std::isfinite(d) || !(scale_ != 0.0f)) return false;
  const double s = scale_;
  plane.a = n.x / (s * d);
  plane.b = -n.y / (s * d);
  plane.c = (n.z - n.x * halfWidth_ / s + n.y * (height_ - halfHeight_) / s) / d;
  return std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c);
}
