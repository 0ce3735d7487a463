#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A 100 x 100 view from the origin along +z: at depth 10 the frustum reaches ±5 across and up.
class FrustumClipTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scene_ = std::make_unique<TestScene>(CameraScene(""));
    view_ = std::make_unique<BSPView>(100, 100, nullptr);
    view_->SetCamera(scene_->Object("Cam"));
  }
  void TearDown() override {
    view_.reset();
    scene_.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<TestScene> scene_;
  std::unique_ptr<BSPView> view_;
};

bool SamePoint(const Point4& a, const Point4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST_F(FrustumClipTest, PolygonInsideComesOutUnchanged) {
  BSPPolygon p = PolygonThrough({Pt(-1, 1, 10), Pt(1, 1, 10), Pt(1, -1, 10)});
  p.index = 7;
  BSPPolygon out;
  ASSERT_EQ(view_->ClipToFrustum(p, out, 0), 1);
  ASSERT_EQ(out.edges.count, 3);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(SamePoint(out.edges.data[k].from, p.edges.data[k].from));
  EXPECT_EQ(out.index, 7);
  EXPECT_TRUE(view_->ClipToFrustum(p, out, 5));
}

// Polygons of which nothing is inside leave out untouched.
struct CulledCase {
  const char* name;
  std::vector<Point4> corners;
};

class FrustumCullTest : public FrustumClipTest, public ::testing::WithParamInterface<CulledCase> {};

TEST_P(FrustumCullTest, NothingInsideAnswersZero) {
  BSPPolygon p = PolygonThrough(GetParam().corners);
  BSPPolygon out;
  out.index = 99;
  EXPECT_EQ(view_->ClipToFrustum(p, out, 0), 0);
  EXPECT_EQ(out.index, 99);
  EXPECT_EQ(out.edges.count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrustumCullTest,
    ::testing::Values(
        CulledCase{"BehindTheCamera", {Pt(-1, 1, -10), Pt(1, 1, -10), Pt(1, -1, -10)}},
        CulledCase{"RightOfTheView", {Pt(6, 1, 10), Pt(8, 1, 10), Pt(8, -1, 10)}},
        // In the right side plane x = z / 2 within the tolerance at every corner.
        CulledCase{"InTheRightPlane", {Pt(5, 1, 10), Pt(2.5, 1, 5), Pt(5.00002, -1, 10)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrustumClipTest, CrossingASidePlaneKeepsTheInsidePartClosedByThatPlane) {
  BSPPolygon p = PolygonThrough({Pt(0, 1, 10), Pt(8, 1, 10), Pt(8, -1, 10), Pt(0, -1, 10)});
  BSPPolygon out;
  ASSERT_EQ(view_->ClipToFrustum(p, out, 0), 1);
  const Point4& right = view_->frustum.data[1].plane;
  int cuts = 0;
  for (int k = 0; k < out.edges.count; ++k) {
    const BSPEdge& e = out.edges.data[k];
    EXPECT_LE(e.from.x, 5 + 1e-9);
    if (e.flags & EdgeCut) {
      EXPECT_EQ(e.flags, EdgeCut | EdgeViewCut);  // the frame's edge: it bounds, it is no line
      ++cuts;
      EXPECT_EQ(e.beamPlane.x, right.x);
      EXPECT_EQ(e.beamPlane.w, right.w);
      EXPECT_NEAR(e.from.x, 5, 1e-12);
    }
  }
  EXPECT_EQ(cuts, 1);
  EXPECT_EQ(out.edges.count, 4);
}

TEST_F(FrustumClipTest, EdgesLyingInAFrustumPlaneTakeItOnThePolygonPassedIn) {
  // The edge from (5, 1, 10) to (5, -1, 10) lies in the right side plane.
  BSPPolygon p = PolygonThrough({Pt(0, 1, 10), Pt(5, 1, 10), Pt(5, -1, 10), Pt(0, -1, 10)});
  BSPPolygon out;
  ASSERT_EQ(view_->ClipToFrustum(p, out, 0), 1);
  const Point4& right = view_->frustum.data[1].plane;
  EXPECT_EQ(p.edges.data[1].beamPlane.x, right.x);
  EXPECT_EQ(p.edges.data[1].beamPlane.w, right.w);
  EXPECT_EQ(p.edges.data[0].beamPlane.x, 0);
}

TEST_F(FrustumClipTest, ClipFromTheSecondPolygonLeavesTheCameraPlaneOut) {
  // A camera plane turned round culls everything in view, but only a clip that applies it.
  view_->frustum.data[0].Flip();
  BSPPolygon p = PolygonThrough({Pt(-1, 1, 10), Pt(1, 1, 10), Pt(1, -1, 10)});
  BSPPolygon out;
  EXPECT_EQ(view_->ClipToFrustum(p, out, 0), 0);
  EXPECT_EQ(view_->ClipToFrustum(p, out, 1), 1);
  EXPECT_EQ(out.edges.count, 3);
}

TEST_F(FrustumClipTest, ASplitThatRunsOutOfMemoryShowsNothing) {
  // From (0, 0, -10) the world origin lies in view, so an empty part would count as inside.
  TestScene scene(CameraScene("", "", "[0, 0, -10]"));
  BSPView view(100, 100, nullptr);
  view.SetCamera(scene.Object("Cam"));
  BSPPolygon p = PolygonThrough({Pt(0, 1, 0), Pt(8, 1, 0), Pt(8, -1, 0), Pt(0, -1, 0)});
  BSPPolygon out;
  SetOutOfMemory();
  EXPECT_EQ(view.ClipToFrustum(p, out, 0), 0);
  EXPECT_EQ(out.edges.count, 0);
}

}  // namespace
