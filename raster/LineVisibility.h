#pragma once
#include <cstdint>

#include "foundation/Vectors.h"
#include "raster/ViewClip.h"

class ZBuffer;

// Whether a sample of a silhouette or crease edge shows on the raster. It does when it is not
// behind the nearest surface at its pixel or at one of the eight pixels around it, and also when
// the raster there shows one of the faces the edge itself lies on. The second case is what makes
// a concave edge visible: in the fold of a valley or the corner of a room seen from inside, both
// faces come nearer the camera away from the edge, so every pixel around a sample holds a depth a
// little in front of the sample's own, and the first test alone would hide the edge. A surface
// of another object, or of another part of the same one, that lies in front of the edge's faces
// still hides it.
class LineVisibility {
 public:
  explicit LineVisibility(const ZBuffer& zbuffer) : zbuffer_(zbuffer) {}

  // A face the edge lies on, drawn into the raster with the identity id, with the plane it lies
  // in and the depth of its nearest corner. At most two.
  void AddOwnFace(const InverseDepthPlane& plane, double nearestCorner, IdPair id);

  bool Visible(float x, float y, float z) const;

 private:
  // A stored depth within this fraction of a face's nearest depth over a pixel counts as the
  // face: it allows for the rounding of the raster's depths to floats.
  static constexpr double kDepthTolerance = 1e-5;

  bool ShowsOwnFace(float x, float y) const;

  struct Face {
    InverseDepthPlane plane;
    double nearestCorner;
  };
  // The smallest depth the face can have over pixel (x, y). Its plane alone would allow any
  // depth there when it is seen nearly edge on; no point of the face lies nearer than its
  // nearest corner.
  static double NearestDepthOver(const Face& face, std::int32_t x, std::int32_t y);

  const ZBuffer& zbuffer_;
  Face faces_[2];
  int faceCount_ = 0;
  IdPair id_;
};
