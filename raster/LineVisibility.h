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

  // A face the edge lies on, drawn into the raster with the identity id. At most two.
  void AddOwnFace(const InverseDepthPlane& plane, IdPair id);

  bool Visible(float x, float y, float z) const;

 private:
  // A stored depth within this fraction of a face's nearest depth over a pixel counts as the
  // face: it allows for the rounding of the raster's depths to floats.
  static constexpr double kDepthTolerance = 1e-5;

  bool ShowsOwnFace(float x, float y) const;

  const ZBuffer& zbuffer_;
  InverseDepthPlane faces_[2];
  int faceCount_ = 0;
  IdPair id_;
};
