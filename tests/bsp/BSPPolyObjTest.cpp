/*
 * Tests how a polygon object is built for the BSP view. Construction moves the points to world
 * space, fills the bounding box and takes the line style from tags; BuildPolygons lists the
 * object's polygons and pushes copies onto an output stack. Each test calls Load first, since
 * Build reads the scene, view and settings_ that Load prepares. Settings changed after Load still
 * reach Build, because Build hands settings_ to the constructor. The cases cover facing mode,
 * frustum culling, material colour, non-planar quads, edge flags and a sweep of failed
 * allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A polygon object "Mesh" seen by a 100 x 100 camera at (0, 0, -10): at z = 0 the view reaches
// ±5 across and up. Triangles wound (0,0,0), (0,1,0), (1,0,0) face the camera.
std::string Mesh(const std::string& points, const std::string& polygons,
                 const std::string& extra = "") {
  // `extra` is pasted in before "points", so it must end in ", " for the JSON to stay valid.
  return R"({"type": "polygon", "name": "Mesh", )" + extra + R"("points": )" + points +
         R"(, "polygons": )" + polygons + "}";
}

class BSPPolyObjTest : public HostFixture {
 protected:
  void Load(const std::string& objects, const std::string& materials = "") {
    // Each call replaces scene and view, so loops over cases can Load again without sharing state.
    scene_ = std::make_unique<TestScene>(CameraScene(objects, materials, "[0, 0, -10]"));
    view_ = std::make_unique<BSPView>(100, 100, &settings_);
    view_->SetCamera(scene_->Object("Cam"));
  }
  // The object is returned because the pushed copies point back at it and its polygons through
  // owner and source, so it must outlive any use of `out`.
  std::unique_ptr<BSPPolyObj> Build(Stack<BSPPolygon>& out, const char* name = "Mesh") {
    auto object = std::make_unique<BSPPolyObj>(scene_->Object(name), settings_);
    object->BuildPolygons(out, view_.get());
    return object;
  }
  // The view, given the scene's camera object, is released first, then the scene, and only then
  // the host fixture.
  void TearDown() override {
    view_.reset();
    scene_.reset();
    HostFixture::TearDown();
  }
  ExportSettings settings_;
  std::unique_ptr<TestScene> scene_;
  std::unique_ptr<BSPView> view_;
};

TEST_F(BSPPolyObjTest, PointsGoToWorldSpaceWithTheirBox) {
  // Point 1 is (1, 2, -1). The scale (2, 1, 1) makes it (2, 2, -1), and the position (10, 20, 30)
  // moves it to (12, 22, 29). The x values 0, 2, -2 become 10, 12, 8, giving the box 8..12; the z
  // values 0, -1, 3 become 30, 29, 33, giving 29..33.
  Load(Mesh("[[0, 0, 0], [1, 2, -1], [-1, 0, 3]]", "[[0, 1, 2]]",
            R"("position": [10, 20, 30], "scale": [2, 1, 1], )"));
  // A local settings object is enough here, because only the constructor runs and nothing is
  // built.
  ExportSettings settings;
  BSPPolyObj object(scene_->Object("Mesh"), settings);
  ASSERT_EQ(object.points.count, 3);
  EXPECT_EQ(object.points.data[1].x, 12);
  EXPECT_EQ(object.points.data[1].y, 22);
  EXPECT_EQ(object.points.data[1].z, 29);
  EXPECT_EQ(object.points.data[1].w, 1);
  EXPECT_EQ(object.bboxValid, 1);
  EXPECT_EQ(object.bboxMin.x, 8);
  EXPECT_EQ(object.bboxMax.x, 12);
  EXPECT_EQ(object.bboxMin.z, 29);
  EXPECT_EQ(object.bboxMax.z, 33);
  EXPECT_NE(object.overlapped, nullptr);
}

TEST_F(BSPPolyObjTest, ObjectWithoutPointsHasAnEmptyBox) {
  // With no points the box is marked invalid and keeps its inverted extremes of +9e18 and -9e18.
  Load(Mesh("[]", "[]"));
  ExportSettings settings;
  BSPPolyObj object(scene_->Object("Mesh"), settings);
  EXPECT_EQ(object.bboxValid, 0);
  EXPECT_EQ(object.bboxMin.x, 9e18);
  EXPECT_EQ(object.bboxMax.y, -9e18);
}

// The line style comes from the object's own line-style tag, else from its nearest ancestor's.
TEST_F(BSPPolyObjTest, LineStyleTagOfTheObjectOrItsNearestAncestor) {
  auto tag = [](int width) {
    return R"({"type": "lineStyle", "lineWidth": )" + std::to_string(width) + "}";
  };
  const std::string other = R"({"type": "plugin", "plugin": 777, "data": {}})";
  // The cases check each level in turn. With no tag anywhere, the caller's width of 1 stays. The
  // grandparent alone gives 4, and the parent overrides it with 5. The object's own tag gives 6
  // even though an unrelated plugin tag comes before it.
  struct Case {
    std::string grandparent, parent, own;
    int width;
  } cases[] = {
      {"", "", "", 1}, {tag(4), "", "", 4}, {tag(4), tag(5), "", 5}, {tag(4), tag(5), other + ", " + tag(6), 6},
  };
  for (const Case& c : cases) {
    const std::string mesh = Mesh("[[0, 0, 0]]", "[]", R"("tags": [)" + c.own + "], ");
    Load(R"({"type": "null", "name": "G", "tags": [)" + c.grandparent +
         R"(], "children": [{"type": "null", "name": "P", "tags": [)" + c.parent +
         R"(], "children": [)" + mesh + "]}]}");
    ExportSettings settings;
    settings.lineStyle.lineWidth = 1;
    BSPPolyObj object(scene_->Object("Mesh"), settings);
    EXPECT_EQ(object.settings.lineStyle.lineWidth, c.width);
    // The object keeps its own copy of the settings; the caller's width is left at 1.
    EXPECT_EQ(settings.lineStyle.lineWidth, 1);
  }
}

// One triangle facing the camera (polygon 0) and one turned away (polygon 1).
const char* kTwoFacings = "[[0, 0, 0], [0, 1, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0], [2, 1, 0]]";

TEST_F(BSPPolyObjTest, FaceModeDecidesOverPolygonsTurnedAway) {
  struct Case {
    int faceMode;
    int listed;
  } cases[] = {{kFaceModeFrontOnly, 1}, {kFaceModeKeepBack, 2}};
  for (const Case& c : cases) {
    Load(Mesh(kTwoFacings, "[[0, 1, 2], [3, 4, 5]]"));
    settings_.faceMode = c.faceMode;
    Stack<BSPPolygon> out;
    auto object = Build(out);
    ASSERT_EQ(object->polygons.count, c.listed);
    EXPECT_EQ(object->polygons.data[0]->index, 0);
    EXPECT_EQ(object->polygons.data[0]->flipped, 0);
    for (int i = 0; i < c.listed; ++i) {
      // Every listed polygon, including the kept back face, has a plane with the eye in front.
      EXPECT_EQ(view_->IsEyeInFront(object->polygons.data[i]->plane), 1);
    }
    if (c.listed == 2) {
      const BSPPolygon& back = *object->polygons.data[1];
      EXPECT_EQ(back.index, 1);
      EXPECT_EQ(back.flipped, 1);
      // The kept back face is flipped by swapping its b and c corners, so 3, 4, 5 becomes 3, 5, 4;
      // d repeats c, as a triangle has only three corners.
      EXPECT_EQ(back.corners.a, 3);
      EXPECT_EQ(back.corners.b, 5);
      EXPECT_EQ(back.corners.c, 4);
      EXPECT_EQ(back.corners.d, 4);
    }
  }
}

// The eye lies 0.001 behind the plane x = 0.001 of this triangle: too near edge-on for the early
// test of clearly turned away polygons, so the listing's own facing rule has to drop it.
TEST_F(BSPPolyObjTest, APolygonTurnedAwayNearlyEdgeOnIsDroppedWithBackFaces) {
  Load(Mesh("[[0.001, 0, 0], [0.001, 1, 0], [0.001, 0, 1]]", "[[0, 1, 2]]"));
  settings_.faceMode = kFaceModeFrontOnly;
  Stack<BSPPolygon> out;
  auto object = Build(out);
  // The triangle is neither listed on the object nor pushed to the output.
  EXPECT_EQ(object->polygons.count, 0);
  EXPECT_EQ(out.count, 0);
}

TEST_F(BSPPolyObjTest, CopiesGoOutInListOrderWithTheirSource) {
  Load(Mesh("[[0, 0, 0], [0, 1, 0], [1, 0, 0], [1, 1, 0], [0, 0, 0]]",
            "[[0, 1, 2], [4, 4, 2], [2, 1, 3]]"));
  Stack<BSPPolygon> out;
  out.Push(BSPPolygon());  // what was there stays
  auto object = Build(out);
  ASSERT_EQ(object->polygons.count, 2);  // a == b makes no polygon
  ASSERT_EQ(out.count, 3);
  for (int i = 0; i < 2; ++i) {
    const BSPPolygon& copy = out.data[i + 1];
    EXPECT_EQ(copy.source, object->polygons.data[i]);
    EXPECT_EQ(copy.owner, object.get());
    EXPECT_EQ(copy.occluders.count, 0);
    // `index` is the position in the source polygon list, so skipping degenerate polygon 1 leaves
    // a gap: the listed polygons are 0 and 2.
    EXPECT_EQ(copy.index, i == 0 ? 0 : 2);
    EXPECT_EQ(copy.edges.count, 3);
  }
  // Every edge has a beam plane through the eye with its polygon behind it.
  for (int i = 0; i < 2; ++i) {
    const BSPPolygon& p = *object->polygons.data[i];
    for (int k = 0; k < p.edges.count; ++k) {
      // The beam plane's value at the eye is zero within 1e-12, and at the polygon's centre it is
      // negative.
      EXPECT_NEAR(PlaneValue(p.edges.data[k].beamPlane, view_->eye), 0, 1e-12);
      EXPECT_LT(PlaneValue(p.edges.data[k].beamPlane, p.centre), 0);
    }
  }
}

TEST_F(BSPPolyObjTest, FrustumTestDropsPolygonsOutsideAndListsPartlyInsideOnesWhole) {
  // The view reaches ±5 at z = 0. Polygon 0 lies inside it. Polygon 1 spans x 4 to 8, so it is
  // only partly inside, yet it is kept whole with its corner (8, 0, 0). Polygon 2, at x = 40, lies
  // wholly outside and is dropped.
  Load(Mesh("[[0, 0, 0], [0, 1, 0], [1, 0, 0], [4, 0, 0], [4, 1, 0], [8, 0, 0], "
            "[40, 0, 0], [40, 1, 0], [41, 0, 0]]",
            "[[0, 1, 2], [3, 4, 5], [6, 7, 8]]"));
  Stack<BSPPolygon> out;
  auto object = Build(out);
  ASSERT_EQ(object->polygons.count, 2);
  const BSPPolygon& partly = *object->polygons.data[1];
  EXPECT_EQ(partly.index, 1);
  ASSERT_EQ(partly.edges.count, 3);
  EXPECT_EQ(partly.edges.data[2].from.x, 8);
  EXPECT_EQ(partly.corners.c, 5);
}

TEST_F(BSPPolyObjTest, ColourBytesComeFromTheMaterial) {
  struct Case {
    std::string tags;
    int r, g, b;
  } cases[] = {{"", 127, 127, 127},
               {R"({"type": "texture", "material": "Warm"})", 255, 127, 0}};
  for (const Case& c : cases) {
    Load(Mesh(kTwoFacings, "[[0, 1, 2]]", R"("tags": [)" + c.tags + "], "),
         R"({"name": "Warm", "color": {"color": [1, 0.5, 0]}, "luminance": {"color": [0.5, 0, 0]}})");
    Stack<BSPPolygon> out;
    auto object = Build(out);
    ASSERT_EQ(object->polygons.count, 1);
    const RGBA colour = object->polygons.data[0]->colour;
    EXPECT_EQ(colour.r, c.r);
    EXPECT_EQ(colour.g, c.g);
    EXPECT_EQ(colour.b, c.b);
    EXPECT_EQ(colour.a, 255);
  }
}

TEST_F(BSPPolyObjTest, NonPlanarQuadIsListedAsTwoTrianglesAndPlanarOneWhole) {
  Load(Mesh("[[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0], [0, 0, 0.5]]",
            "[[0, 1, 2, 3], [4, 1, 2, 3]]"));
  Stack<BSPPolygon> out;
  auto object = Build(out);
  // The first quad lies in z = 0 and stays one polygon with four edges. The second has corner 4 at
  // z = 0.5, so it becomes two triangles that both carry source index 1.
  ASSERT_EQ(object->polygons.count, 3);
  EXPECT_EQ(object->polygons.data[0]->edges.count, 4);
  EXPECT_EQ(object->polygons.data[1]->edges.count, 3);
  EXPECT_EQ(object->polygons.data[2]->edges.count, 3);
  EXPECT_EQ(object->polygons.data[2]->index, 1);
  EXPECT_EQ(out.count, 3);
}

TEST_F(BSPPolyObjTest, EdgeFlagsBetweenNeighbours) {
  // Two coplanar triangles on the edge 1-2; the third stands upright on the edge 2-3.
  Load(Mesh("[[0, 0, 0], [0, 1, 0], [1, 0, 0], [1, 1, 0], [1, 1, -2]]",
            "[[0, 1, 2], [2, 1, 3], [2, 3, 4]]"));
  // Creases and coplanar merging are both on, so the fold can be told apart from the flat shared
  // edge.
  settings_.lineStyle.creases = 1;
  settings_.lineStyle.creaseAngle = 0.5f;
  settings_.lineStyle.mergeCoplanar = 1;
  Stack<BSPPolygon> out;
  auto object = Build(out);
  ASSERT_EQ(object->polygons.count, 3);
  const BSPPolygon& first = *object->polygons.data[0];
  // Edge 0 runs from point 0 to point 1 and has no neighbour, so it is a hard border; edge 1 runs
  // from 1 to 2 and is shared with the coplanar second triangle.
  EXPECT_EQ(first.edges.data[0].flags, EdgeSource | EdgeHard);  // border
  EXPECT_EQ(first.edges.data[1].flags, EdgeSource);             // coplanar neighbour
  const BSPPolygon& second = *object->polygons.data[1];
  EXPECT_EQ(second.edges.data[0].flags, EdgeSource);
  EXPECT_EQ(second.edges.data[1].flags, EdgeSource | EdgeHard);
  // Edge 3 to 2 is shared with the upright third triangle, so it is marked as a crease as well as
  // hard.
  EXPECT_EQ(second.edges.data[2].flags, EdgeSource | EdgeHard | EdgeCrease);  // the fold
}

TEST_F(BSPPolyObjTest, PolygonWithRepeatedFirstCornerLeavesItsNeighboursAZeroNormal) {
  // Polygon 1 (0, 0, 3, 1) is skipped, yet it lies across polygon 0's edge 0-1: a zero normal
  // there makes that edge a crease although the two would be coplanar.
  Load(Mesh("[[0, 0, 0], [0, 1, 0], [1, 0, 0], [-1, 0.5, 0]]", "[[0, 1, 2], [0, 0, 3, 1]]"));
  settings_.lineStyle.creases = 1;
  settings_.lineStyle.creaseAngle = 0.5f;
  Stack<BSPPolygon> out;
  auto object = Build(out);
  ASSERT_EQ(object->polygons.count, 1);
  EXPECT_EQ(object->polygons.data[0]->edges.data[0].flags, EdgeSource | EdgeHard | EdgeCrease);
  EXPECT_EQ(object->polygons.data[0]->edges.data[1].flags, EdgeSource | EdgeHard);
}

// Every allocation of construction and building fails in turn: each reported path leaves the
// object consistent and nothing leaks.
TEST_F(BSPPolyObjTest, EveryFailedAllocationIsReportedOrAbsorbedWithoutLeaks) {
  // Polygon 1 is non-planar and is also the one the selection gives material M, so the build also
  // handles a restricted texture and a split.
  Load(Mesh("[[0, 0, 0], [0, 1, 0], [1, 0, 0], [1, 1, 0], [1, 1, 0.5]]",
            "[[0, 1, 2], [2, 1, 3, 4]]",
            R"("tags": [{"type": "selection", "name": "S", "polygons": [1]},
                        {"type": "texture", "material": "M", "restriction": "S"}], )"),
       R"({"name": "M", "color": {"color": [1, 0, 0]}})");
  std::set<std::string> seen;
  SweepAllocationFailures([&](AllocationStep& step) {
    ClearConsole();
    Stack<BSPPolygon> out;
    // The fault is armed only after the console and output are fresh, so only allocations made by
    // construction and building count; disarming comes before the console is read.
    step.Arm();
    BSPPolyObj* object = new BSPPolyObj(scene_->Object("Mesh"), settings_);
    if (!object) return;
    object->BuildPolygons(out, view_.get());
    step.Disarm();
    const std::vector<std::string> lines = Console();
    for (const std::string& line : lines) seen.insert(line);
    // These two reports mark paths where the object yields no output at all; the checks below hold
    // only on those paths.
    const bool noOutput = std::count(lines.begin(), lines.end(), "NO MEMORY: BSPPolyObj 93") +
                              std::count(lines.begin(), lines.end(), "NO MEMORY: BSPPolyObj 98") > 0;
    if (noOutput) {
      EXPECT_EQ(out.count, 0);
      EXPECT_EQ(object->polygons.count, 0);
      // An object left out for want of memory must not let its frame pass for complete.
      EXPECT_TRUE(IsOutOfMemory());
    }
    // Once a stack could not grow, later pushes store nothing and the frame is dropped.
    if (!IsOutOfMemory()) {
      EXPECT_EQ(out.count, object->polygons.count);
    }
    delete object;
  });
  // Each of the four reports must turn up at least once over the whole sweep, so every reporting
  // path is exercised.
  for (int number : {39, 47, 93, 98}) {
    EXPECT_TRUE(seen.count("NO MEMORY: BSPPolyObj " + std::to_string(number))) << number;
  }
}

}  // namespace
