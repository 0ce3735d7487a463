#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bsp/BSPView.h"
#include "host/HostObject.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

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
  const DVector origin = view.worldToCamera.ApplyToPoint(XYZ(view.eye));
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

// The turn of a neighbour's plane for an edge, as the edge's own plane would choose it: the
// neighbour's plane and the own one taken as unit vectors, the one nearer wins, a tie takes
// the negation. 0 when the edge has no plane of its own.
int TurnByOwnPlane(const BSPView& view, const BSPEdge& edge, const Point4& centre,
                   const Point4& shared) {
  Point4 own;
  if (!view.EdgePlane(edge, centre, own)) return 0;
  const DVector u = Normalize(XYZ(own));
  const Point4 negated = Negated(shared);
  return Dot(Unit(XYZ(shared)), u) > Dot(Unit(XYZ(negated)), u)
             ? 1
             : -1;
}

// Random edges and eyes, some edges nearly in line with the eye, some huge or far; the planes
// are the neighbour's own plane for the reversed edge (either way round), planes nearly at right
// angles to the edge's plane, and arbitrary ones. Wherever the turn is told without the own
// plane, it is the one the own plane gives; and the neighbours' planes of edges well off the
// eye's line are nearly always told.
TEST_F(BSPViewTest, TurnOfANeighboursEdgePlaneIsTheOneItsOwnPlaneGives) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1, 1), exponent(-20, 0);
  std::uniform_int_distribution<int> kind(0, 3), planeKind(0, 2), coin(0, 1);
  BSPView view(100, 100, nullptr);
  int told = 0, neighbours = 0, neighboursTold = 0;
  for (int i = 0; i < 40000; ++i) {
    const double size = std::pow(10.0, 4 * unit(random) + (kind(random) == 0 ? 4 : 0));
    auto any = [&] { return Pt(size * unit(random), size * unit(random), size * unit(random)); };
    view.eye = any();
    BSPEdge edge;
    edge.from = any();
    edge.to = any();
    const bool nearLine = kind(random) == 0;
    if (nearLine) {
      // Nearly in line with the eye: the end pushed toward the line through the start and eye.
      const double t = 2 * unit(random), off = size * std::pow(10.0, exponent(random));
      edge.to = Pt(edge.from.x + t * (view.eye.x - edge.from.x) + off * unit(random),
                   edge.from.y + t * (view.eye.y - edge.from.y) + off * unit(random),
                   edge.from.z + t * (view.eye.z - edge.from.z) + off * unit(random));
    }
    const Point4 centre = any();
    BSPEdge reversed;
    reversed.from = edge.to;
    reversed.to = edge.from;
    Point4 plane;
    const int which = planeKind(random);
    bool neighbour = false;
    if (which == 0) {
      if (!view.EdgePlane(reversed, any(), plane)) continue;
      if (coin(random)) plane = Negated(plane);
      neighbour = true;
    } else if (which == 1) {
      // At nearly a right angle to the edge's plane: along the edge, tipped by a hair.
      const DVector n = Cross(Minus(XYZ(edge.to), XYZ(edge.from)),
                                    Minus(XYZ(view.eye), XYZ(edge.from)));
      const DVector a = Normalize(Minus(XYZ(edge.to), XYZ(edge.from)));
      const double tip = std::pow(10.0, exponent(random)) * (coin(random) ? 1 : -1);
      const DVector m = Normalize(n);
      plane = Point4::Make(a.x + tip * m.x, a.y + tip * m.y, a.z + tip * m.z, unit(random));
    } else {
      plane = Point4::Make(unit(random), unit(random), unit(random), unit(random));
    }
    const int turn = view.TurnOfEdgePlane(edge, plane);
    if (neighbour && !nearLine) ++neighbours;
    if (turn == 0) continue;
    ++told;
    if (neighbour && !nearLine) ++neighboursTold;
    ASSERT_EQ(turn, TurnByOwnPlane(view, edge, centre, plane)) << "case " << i;
  }
  EXPECT_GT(told, 10000);
  EXPECT_GT(neighboursTold, 0.9 * neighbours);
}

}  // namespace
