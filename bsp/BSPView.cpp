#include "bsp/BSPView.h"

#include <algorithm>
#include <cmath>

#include "host/HostObject.h"

namespace {

DMatrix CameraMatrix(const HostNodeData* camera) {
  float m[12];
  (void)HostObject::GlobalMatrix(camera, m);  // zeros, so the identity view, without a camera
  return DMatrix::FromFloats(m);
}

BSPEdge EdgeBetween(const DVector& from, const DVector& to) {
  BSPEdge e;
  e.from = Point4::Make(from.x, from.y, from.z, 1.0);
  e.to = Point4::Make(to.x, to.y, to.z, 1.0);
  return e;
}

// The edge's line misses the eye, and its plane is that of the triangle edge, eye.
bool LineMissesEye(const DVector& from, const DVector& toEye, const DVector& to) {
  return Length(PerpendicularToLine(from, toEye, to)) > 1e-7;
}

// The least sine of the angle at the edge's start between the edge and the eye for which every
// plane the triangle edge, eye may be given lies within a tiny angle of its cross product.
constexpr double kLeastSine = 1e-6;

}  // namespace

BSPView::BSPView(std::int32_t width_, std::int32_t height_, ExportSettings* settings_)
    : width(width_), height(height_), settings(settings_) {}

void BSPView::SetCamera(HostNodeData* camera_) {
  camera = camera_;
  const DMatrix m = CameraMatrix(camera);
  eye = Point4::Make(m.offset.x, m.offset.y, m.offset.z, 1.0);
  worldToCamera = m.Inverse();
  const float focus = HostObject::CameraFocus(camera);
  const float aperture = HostObject::CameraAperture(camera);
  // A camera without an aperture projects nothing rather than everything to infinity.
  scale = aperture != 0.0f ? static_cast<float>(static_cast<double>(focus) * width / aperture)
                           : 0.0f;
  BuildFrustum();
}

void BSPView::BuildFrustum() {
  const DMatrix m = CameraMatrix(camera);
  // The side planes follow the larger of the two movie sides; a movie without size keeps the
  // aperture's own extent.
  double s = std::max(width, height);
  if (s <= 0.0) s = 1.0;
  const double f = HostObject::CameraFocus(camera);
  const double a = HostObject::CameraAperture(camera);
  const double X = (width / s) * a / 2.0;
  const double Y = (height / s) * a / 2.0;

  frustum.Clear();
  frustum.Reserve(5);
  auto world = [&m](double x, double y, double z) { return m.ApplyToPoint(DVector(x, y, z)); };
  const DVector e = world(0, 0, 0);
  auto addTriangle = [&](const DVector& p1, const DVector& p2) {
    BSPPolygon p = BSPPolygon::FromTriangle(EdgeBetween(e, p1), EdgeBetween(p1, p2),
                                            EdgeBetween(p2, e), nullptr, 0, RGBA());
    p.Flip();
    frustum.Push(p);
  };

  const DVector q0 = world(100, -100, 0), q1 = world(100, 100, 0), q2 = world(-100, 100, 0),
                q3 = world(-100, -100, 0);
  BSPPolygon cameraPlane =
      BSPPolygon::FromQuad(EdgeBetween(q0, q1), EdgeBetween(q1, q2), EdgeBetween(q2, q3),
                           EdgeBetween(q3, q0), nullptr, 0, RGBA());
  cameraPlane.Flip();
  frustum.Push(cameraPlane);
  addTriangle(world(X, -Y, f), world(X, Y, f));    // right
  addTriangle(world(-X, Y, f), world(-X, -Y, f));  // left
  addTriangle(world(X, Y, f), world(-X, Y, f));    // top
  addTriangle(world(-X, -Y, f), world(X, -Y, f));  // bottom
}

float BSPView::ProjectedArea(const BSPPolygon& polygon) const {
  const std::int32_t n = std::min<std::int32_t>(polygon.edges.count, 4);
  if (n < 3) return 0.0f;
  DVector c[4];
  for (std::int32_t k = 0; k < n; ++k) {
    c[k] = worldToCamera.ApplyToPoint(XYZ(polygon.edges.data[k].from));
    // Corners at or behind the camera plane cannot be divided by their depth; they count in
    // camera units.
    if (c[k].z > 0.0) {
      c[k].x = scale * c[k].x / c[k].z;
      c[k].y = scale * c[k].y / c[k].z;
    }
  }
  float area = TriangleArea(c[0], c[1], c[2]);
  if (n == 4) area += TriangleArea(c[0], c[2], c[3]);
  return area;
}

float TriangleArea(const DVector& a, const DVector& b, const DVector& c) {
  const float twice = static_cast<float>(
      (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2.0);
  return std::fabs(twice);
}

std::int32_t BSPView::IsEyeInFront(const Point4& plane) const {
  return PlaneValueAtPoint(plane, eye) >= 0.0 ? 1 : 0;
}

DVector BSPView::FromEye(const Point4& point) const {
  return Minus(XYZ(point), XYZ(eye));
}

std::int32_t BSPView::EdgePlane(const BSPEdge& edge, const Point4& centre, Point4& out) const {
  const DVector f = XYZ(edge.from);
  const DVector toEye = Minus(XYZ(eye), f);
  if (LineMissesEye(f, toEye, XYZ(edge.to))) {
    // The plane of the triangle edge, eye, as the triangle polygon would have it.
    const BSPEdge loop[3] = {EdgeBetween(f, XYZ(edge.to)), EdgeBetween(XYZ(edge.to), XYZ(eye)),
                             EdgeBetween(XYZ(eye), f)};
    out = BSPPolygon::PlaneOfLoop(loop, 3);
    return 1;
  }
  // The edge's line runs through the eye: the plane holding the line, turned toward the centre.
  const DVector towardCentre = PerpendicularToLine(f, toEye, XYZ(centre));
  if (Length(towardCentre) <= 1e-7) return 0;
  const DVector u = Normalize(towardCentre);
  out = Point4::Make(u.x, u.y, u.z, -Dot(u, f));
  return 1;
}

// The edge plane's normal is one of its triangle's candidate normals, all of which lie along the
// cross product of the edge and the way to the eye; a triangle far from degenerate keeps them
// within a tiny angle of it. The plane's choice of turn then follows from the cross product,
// unless the plane meets it at nearly a right angle.
std::int32_t BSPView::TurnOfEdgePlane(const BSPEdge& edge, const Point4& plane) const {
  const DVector f = XYZ(edge.from), t = XYZ(edge.to);
  const DVector toEye = Minus(XYZ(eye), f);
  if (!LineMissesEye(f, toEye, t)) return 0;
  const DVector along = Minus(t, f);
  const DVector normal = Cross(along, toEye);
  const double normalSquared = Dot(normal, normal);
  if (!(normalSquared >=
        kLeastSine * kLeastSine * Dot(along, along) * Dot(toEye, toEye))) {
    return 0;
  }
  const DVector n = XYZ(plane);
  const double d = Dot(n, normal);
  if (!(d * d >= 0.25 * Dot(n, n) * normalSquared)) return 0;  // within 60 degrees
  return d > 0.0 ? 1 : -1;
}

std::int32_t BSPView::SetEdgePlane(BSPEdge& edge, const Point4& centre) const {
  Point4 plane;
  if (!EdgePlane(edge, centre, plane)) return 0;
  edge.beamPlane = plane;
  return 1;
}
