/*
 * Maps the world point into object space with the inverse object matrix, then compares it axis by
 * axis with the smallest and largest coordinates of the record's points.
 */
#include "raster/ObjectBox.h"

#include <algorithm>

#include "raster/MeshRecord.h"

bool LiesInsideObjectBox(const MeshRecord& record, const DVector& world) {
  if (record.pointCount <= 0 || !record.points || record.objectMatrix.Determinant() == 0.0) return false;
  const DVector p = record.objectMatrix.Inverse().ApplyToPoint(world);
  DVector low = record.points[0], high = record.points[0];
  for (std::int32_t i = 1; i < record.pointCount; ++i) {
    const DVector& q = record.points[i];
    low = DVector(std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z));
    high = DVector(std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z));
  }
  // A point on a face of the box counts as outside, as does every point when all points share one
  // coordinate on an axis, since low equals high there.
  return p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y && p.z > low.z && p.z < high.z;
}
