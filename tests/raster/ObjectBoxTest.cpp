/*
 * Tests LiesInsideObjectBox. The function decides whether a world point lies strictly inside the
 * box spanned by a record's points in object space, placed in the world by the record's object
 * matrix. The cases move, turn and flatten one box. A point on a face counts as outside, as does
 * any point tested against a flattened box or a record without points.
 */
#include "raster/ObjectBox.h"

#include <gtest/gtest.h>

#include "host/HostMemory.h"
#include "raster/MeshRecord.h"
#include "tests/support/HostFixture.h"

namespace {

class ObjectBoxTest : public HostFixture {};

// A record with the corners of the box from (-2, -1, -3) to (2, 1, 3) as its points.
void GiveBoxPoints(MeshRecord& record) {
  record.pointCount = 2;
  record.points = static_cast<DVector*>(HostAlloc(2 * sizeof(DVector)));
  // A failed ASSERT here returns from this helper only, and the calling test goes on.
  ASSERT_NE(record.points, nullptr);
  record.points[0] = DVector(2, -1, 3);
  record.points[1] = DVector(-2, 1, -3);
}

TEST_F(ObjectBoxTest, APointIsInsideTheBoxOfTheObjectsOwnPointsWhereverTheObjectStands) {
  DMatrix moved;
  moved.offset = DVector(10, 0, 0);
  DMatrix turned;  // a quarter turn about y: object x along world -z, object z along world x
  turned.ax = DVector(0, 0, -1);
  turned.az = DVector(1, 0, 0);
  DMatrix flat;  // squashed onto the plane y = 0
  flat.ay = DVector(0, 0, 0);
  struct Case {
    const char* name;
    DMatrix matrix;
    DVector point;
    bool inside;
  } cases[] = {
      {"the centre", DMatrix(), DVector(0, 0, 0), true},
      {"near a corner", DMatrix(), DVector(1.9, -0.9, 2.9), true},
      {"beyond one side", DMatrix(), DVector(0, 1.5, 0), false},
      {"on a side", DMatrix(), DVector(2, 0, 0), false},
      {"the centre of the moved object", moved, DVector(10, 0, 0), true},
      {"the world origin beside the moved object", moved, DVector(0, 0, 0), false},
      {"along the turned object's long side", turned, DVector(2.5, 0, 0), true},
      {"across the turned object's short side", turned, DVector(0, 0, 2.5), false},
      {"a flattened object", flat, DVector(0, 0, 0), false},
  };
  // Under the turn, the object's x extent of 4 runs along world z and its z extent of 6 runs along
  // world x. So world (2.5, 0, 0) lies inside and (0, 0, 2.5) does not.
  for (const Case& c : cases) {
    MeshRecord record;
    GiveBoxPoints(record);
    record.objectMatrix = c.matrix;
    EXPECT_EQ(LiesInsideObjectBox(record, c.point), c.inside) << c.name;
  }
  // A default record has no points, so it spans no box.
  MeshRecord empty;
  EXPECT_FALSE(LiesInsideObjectBox(empty, DVector(0, 0, 0))) << "a record without points";
}

}  // namespace
