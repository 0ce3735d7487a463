/*
 * Tells whether a line sample shows: the raster's own depth test decides first, and failing that
 * the sample still shows when one of the nine pixels around it carries the edge's identity with a
 * stored depth no nearer, within a small tolerance, than one of the edge's faces allows there.
 */
#include "raster/LineVisibility.h"

#include <algorithm>

#include "raster/PixelCoordinate.h"
#include "raster/ZBuffer.h"

void LineVisibility::AddOwnFace(const InverseDepthPlane& plane, double nearestCorner, IdPair id) {
  // Faces past the second are ignored, and each accepted face replaces the stored identity, so the
  // latest one is the one compared.
  if (faceCount_ == 2) return;
  faces_[faceCount_++] = Face{plane, nearestCorner};
  id_ = id;
}

double LineVisibility::NearestDepthOver(const Face& face, std::int32_t x, std::int32_t y) {
  return std::max(face.plane.NearestDepthOver(x, y), face.nearestCorner);
}

bool LineVisibility::Visible(float x, float y, float z) const {
  return zbuffer_.IsVisible(x, y, z) != 0 || (faceCount_ > 0 && ShowsOwnFace(x, y));
}

bool LineVisibility::ShowsOwnFace(float x, float y) const {
  // The pixels the depth test looks at: the sample's own and its eight neighbours.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const float fx = x + static_cast<float>(dx), fy = y + static_cast<float>(dy);
      std::int32_t px, py;
      if (!RoundToPixel(fx, px) || !RoundToPixel(fy, py) || !zbuffer_.IdEquals(fx, fy, id_)) continue;
      const double stored = zbuffer_.DepthAt(fx, fy);
      for (int k = 0; k < faceCount_; ++k)
        if (stored >= NearestDepthOver(faces_[k], px, py) * (1.0 - kDepthTolerance)) return true;
    }
  return false;
}
