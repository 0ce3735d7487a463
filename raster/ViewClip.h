#pragma once
#include <cstdint>

#include "foundation/Vectors.h"

// The inverse depth of a plane over the screen: a plane in camera space has 1 / depth =
// a x + b y + c at screen point (x, y), wherever it lies in front of the eye.
struct InverseDepthPlane {
  double a = 0.0, b = 0.0, c = 0.0;

  // The smallest depth the plane has over pixel (x, y), the unit square around the pixel's
  // centre; infinite where the plane lies nowhere in front of the eye over it.
  double NearestDepthOver(std::int32_t x, std::int32_t y) const;
};

// Cuts what the raster styles draw to the part in front of the camera before it is projected.
// A corner behind the eye has no place on the screen: projected, it lands on the wrong side or
// far off, and a triangle or an edge drawn through it covers the wrong pixels. So a triangle or
// edge with a corner behind the near plane, or projected more than the raster's size off the
// frame, is clipped in camera space against the near plane and the four sides of the view
// (a little outside the frame), and only then projected. What lies far off the frame is cut at
// the frame as well: a depth interpolated across the screen from such a corner would be far from
// the surface's depth on the raster.
//
// Camera space: the camera looks along +z; a camera-space point (x, y, z) with z > 0 projects
// to screen (halfWidth + scale x / z, height - (halfHeight + scale y / z)).
class ViewClip {
 public:
  // Nearer than this (camera-space depth) nothing is drawn.
  static constexpr double kNearDepth = 1e-3;
  // The sides of the view lie this many pixels outside the frame: every sample that addresses a
  // pixel of the raster lies inside.
  static constexpr double kFrameMargin = 2.0;
  // A triangle cut by five planes has at most eight corners.
  static constexpr int kMaxVertices = 8;

  // A corner in camera space with what the colour passes interpolate over the triangle.
  struct Vertex {
    DVector camera;
    DVector position;  // world space
    DVector normal;
  };

  ViewClip(std::int32_t width, std::int32_t height, float halfWidth, float halfHeight, float scale)
      : width_(width), height_(height), halfWidth_(halfWidth), halfHeight_(halfHeight), scale_(scale) {}

  // Screen x, screen y and depth of a camera-space point in front of the eye.
  DVector Project(const DVector& camera) const;
  // Whether a projected corner (screen x, y, depth) asks for the clip.
  bool Needs(const DVector& projected) const;
  // The part of the convex polygon `in` (count corners) inside the view, into out; its corner
  // count (0 when nothing is inside). Corners cut at the near plane have exactly its depth.
  int ClipPolygon(const Vertex* in, int count, Vertex* out) const;
  // The part of the camera-space segment a-b inside the view, in place; false when nothing is.
  bool ClipSegment(DVector& a, DVector& b) const;
  // The inverse depth over the screen of the plane through the camera-space points a, b, c;
  // false when they span no plane or their plane passes through the eye (seen edge on).
  bool InverseDepthOf(const DVector& a, const DVector& b, const DVector& c, InverseDepthPlane& plane) const;

 private:
  static constexpr int kPlanes = 5;  // near, left, right, top, bottom
  // Positive inside the plane, 0 on it.
  double Side(int plane, const DVector& c) const;

  std::int32_t width_, height_;
  float halfWidth_, halfHeight_, scale_;
};
