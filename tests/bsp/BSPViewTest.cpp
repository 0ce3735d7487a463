#include <gtest/gtest.h>

#include <cmath>

#include "bsp/BSPView.h"
#include "bsp/Geometry.h"
#include "host/HostObject.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

using geom::PlaneValue;

class BSPViewTest : public HostFixture {};

TEST_F(BSPViewTest, CameraGivesEyeExactInverseAndScale) {
  TestScene scene(CameraScene("", "", "[3, -2, 5], \"rotation\": [30, -20, 10], \"scale\": [2, 1, 0.5], \"focus\": 50, \"aperture\": 25"));
  BSPView view(320, 240, nullptr);
  view.SetCamera(scene.Object("Cam"));
  EXPECT_EQ(view.eye.x, 3);
  EXPECT_EQ(view.eye.y, -2);
  EXPECT_EQ(view.eye.z, 5);
  EXPECT_EQ(view.eye.w, 1);
  EXPECT_FLOAT_EQ(view.scale, 50.0f * 320 / 25);
  // The inverse undoes the camera's own matrix for any point, the eye going to the origin.
  float m[12];
  ASSERT_TRUE(HostObject::GlobalMatrix(scene.Object("Cam"), m));
  const DMatrix camera = DMatrix::FromFloats(m);
  const DVector p(7, -1, 4);
  const DVector back = view.worldToCamera.ApplyToPoint(camera.ApplyToPoint(p));
  EXPECT_NEAR(back.x, p.x, 1e-12);
  EXPECT_NEAR(back.y, p.y, 1e-12);
  EXPECT_NEAR(back.z, p.z, 1e-12);
  const DVector origin = view.worldToCamera.ApplyToPoint(geom::XYZ(view.eye));
  EXPECT_NEAR(origin.x, 0, 1e-12);
  EXPECT_NEAR(origin.z, 0, 1e-12);
  EXPECT_EQ(view.frustum.count, 5);
}

TEST_F(BSPViewTest, FlatCameraKeepsIdentityTransformButFollowsItsMatrix) {
  TestScene scene(CameraScene("", "", "[1, 2, 3], \"scale\": [1, 0, 1]"));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  const DVector p = view.worldToCamera.ApplyToPoint(DVector(4, 5, 6));
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(p.z, 6);
  EXPECT_EQ(view.eye.y, 2);
}

// Where the side planes meet the image plane, in pixels, for either shape of movie.
struct FrustumCase {
  int width, height;
  double xPixels, yPixels;
};

class FrustumExtentTest : public BSPViewTest, public ::testing::WithParamInterface<FrustumCase> {};

TEST_P(FrustumExtentTest, SidePlanesMeetTheImagePlaneAtTheExpectedPixels) {
  const FrustumCase c = GetParam();
  TestScene scene(CameraScene(""));
  BSPView view(c.width, c.height, nullptr);
  view.SetCamera(scene.Object("Cam"));
  ASSERT_EQ(view.frustum.count, 5);
  const double z = 7.0;
  auto at = [&](double px, double py) { return Pt(px * z / view.scale, py * z / view.scale, z); };
  // Right, left, top, bottom: each holds its edge of the extent.
  EXPECT_NEAR(PlaneValue(view.frustum.data[1].plane, at(c.xPixels, 0)), 0, 1e-9);
  EXPECT_NEAR(PlaneValue(view.frustum.data[2].plane, at(-c.xPixels, 0)), 0, 1e-9);
  EXPECT_NEAR(PlaneValue(view.frustum.data[3].plane, at(0, c.yPixels)), 0, 1e-9);
  EXPECT_NEAR(PlaneValue(view.frustum.data[4].plane, at(0, -c.yPixels)), 0, 1e-9);
  // Every normal points out of the view: a point on the view axis is behind all five, and the
  // camera plane holds the eye.
  for (int i = 0; i < 5; ++i) {
    EXPECT_LT(PlaneValue(view.frustum.data[i].plane, Pt(0, 0, z)), 0) << "plane " << i;
  }
  EXPECT_NEAR(PlaneValue(view.frustum.data[0].plane, Pt(0, 0, 0)), 0, 1e-12);
  EXPECT_GT(PlaneValue(view.frustum.data[1].plane, at(c.xPixels + 1, 0)), 0);
  EXPECT_GT(PlaneValue(view.frustum.data[3].plane, at(0, c.yPixels + 1)), 0);
}

INSTANTIATE_TEST_SUITE_P(MovieShapes, FrustumExtentTest,
                         ::testing::Values(FrustumCase{400, 200, 200, 100},
                                           FrustumCase{200, 400, 50, 100}));

TEST_F(BSPViewTest, ProjectedAreaCountsTheFirstFourCornersDividingOnlyThoseInFront) {
  TestScene scene(CameraScene(""));
  BSPView view(100, 100, nullptr);  // scale 100
  view.SetCamera(scene.Object("Cam"));
  const BSPPolygon square =
      PolygonThrough({Pt(-1, -1, 10), Pt(1, -1, 10), Pt(1, 1, 10), Pt(-1, 1, 10)});
  EXPECT_FLOAT_EQ(view.ProjectedArea(square), 400.0f);
  // A fifth corner widens the polygon but not its key.
  const BSPPolygon pentagon = PolygonThrough(
      {Pt(-1, -1, 10), Pt(1, -1, 10), Pt(1, 1, 10), Pt(-1, 1, 10), Pt(-3, 0, 10)});
  EXPECT_FLOAT_EQ(view.ProjectedArea(pentagon), 400.0f);
  // A corner on the camera plane enters in camera units: (0, 0), (10, 0) and (0, 3).
  const BSPPolygon reaching = PolygonThrough({Pt(0, 0, 10), Pt(1, 0, 10), Pt(0, 3, 0)});
  EXPECT_FLOAT_EQ(view.ProjectedArea(reaching), 15.0f);
  EXPECT_FLOAT_EQ(TriangleArea(DVector(0, 0, 0), DVector(0, 2, 0), DVector(3, 0, 0)), 3.0f);
}

TEST_F(BSPViewTest, EyeInFrontIncludesThePlaneItself) {
  TestScene scene(CameraScene("", "", "[0, 0, -10]"));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  EXPECT_EQ(view.IsEyeInFront(Point4::Make(0, 0, -1, -9)), 1);
  EXPECT_EQ(view.IsEyeInFront(Point4::Make(0, 0, -1, -10)), 1);
  EXPECT_EQ(view.IsEyeInFront(Point4::Make(0, 0, -1, -11)), 0);
  const DVector d = view.FromEye(Pt(1, 2, 3));
  EXPECT_EQ(d.z, 13);
}

TEST_F(BSPViewTest, EdgePlanesOfAFacingPolygonHoldTheEyeAndEdgeWithTheInsideBehind) {
  TestScene scene(CameraScene(""));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  const BSPPolygon facing =
      PolygonThrough({Pt(-1, 1, 10), Pt(1, 1, 10), Pt(1, -1, 10), Pt(-1, -1, 10)});
  ASSERT_EQ(view.IsEyeInFront(facing.plane), 1);
  for (int k = 0; k < facing.edges.count; ++k) {
    const BSPEdge& e = facing.edges.data[k];
    Point4 plane;
    ASSERT_EQ(view.EdgePlane(e, facing.centre, plane), 1);
    EXPECT_NEAR(PlaneValue(plane, view.eye), 0, 1e-12);
    EXPECT_NEAR(PlaneValue(plane, e.from), 0, 1e-12);
    EXPECT_NEAR(PlaneValue(plane, e.to), 0, 1e-12);
    EXPECT_LT(PlaneValue(plane, facing.centre), 0) << "edge " << k;
  }
}

TEST_F(BSPViewTest, EdgeOnLineThroughTheEyeTakesThePlaneTowardTheCentre) {
  TestScene scene(CameraScene(""));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  BSPEdge edge;
  edge.from = Pt(0, 0, 5);
  edge.to = Pt(0, 0, 10);
  edge.beamPlane = Point4::Make(0, 1, 0, -4);
  ASSERT_EQ(view.SetEdgePlane(edge, Pt(-2, 0, 7)), 1);
  EXPECT_NEAR(edge.beamPlane.x, -1, 1e-15);
  EXPECT_NEAR(edge.beamPlane.y, 0, 1e-15);
  EXPECT_NEAR(edge.beamPlane.w, 0, 1e-15);
  // With the centre on the same line there is no plane: the edge keeps the one it had.
  edge.beamPlane = Point4::Make(0, 1, 0, -4);
  EXPECT_EQ(view.SetEdgePlane(edge, Pt(0, 0, 7)), 0);
  EXPECT_EQ(edge.beamPlane.y, 1);
  EXPECT_EQ(edge.beamPlane.w, -4);
}

}  // namespace
