/*
 * Tests the mesh record that the raster stage builds from a host object. It covers projection onto
 * a 100 x 100 depth raster through the editor camera, the marking of points off screen or behind
 * the eye, and the culling of triangles wholly outside the view. It also covers back faces, quad
 * triangulation, corner normals limited by the Phong angle, edge neighbours, material lookup from
 * texture tags, the world-space centre and the choice of the nearest light. Each test loads JSON
 * scene text through Build, which makes a fresh record against the fixture's raster, settings and
 * one-light list. Where projected points or culled flags are read, the tests call ProjectAndCull
 * first, and they call it before CullBackFaces. The last tests hand Build damaged polygon indices
 * and failing allocations, then check that it returns 0 or leaves a complete record.
 */
#include "raster/MeshRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "bsp/MaterialInfo.h"
#include "export/OutOfMemory.h"
#include "export/LightRecord.h"
#include "host/HostDocument.h"
#include "host/HostSelection.h"
#include "host/HostView.h"
#include "platform/hostapp/Memory.h"
#include "raster/ZBuffer.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A 100 x 100 raster seen through the test scene's editor camera at (0, 0, -10) looking along +z
// with focus and aperture 36: a world point (x, y, z) lands at X = 50 + 100 x / (z + 10),
// Y = 50 - 100 y / (z + 10), depth z + 10.
class MeshRecordTest : public HostFixture {
 protected:
  // The raster is created and sized before any record is built, because Build takes it by pointer.
  // The light sits at the camera position and is pushed by address, so the list refers to the
  // fixture's own light member.
  void SetUp() override {
    HostFixture::SetUp();
    raster = std::make_unique<ZBuffer>();
    ASSERT_EQ(raster->Init(100, 100), 1);
    settings.SetDefaults();
    light.position = DVector(0, 0, -10);
    lights.Push(&light);
  }
  // The record is dropped first, then the scene and the raster it was built against, all before
  // HostFixture::TearDown runs.
  void TearDown() override {
    record.reset();
    scene.reset();
    raster.reset();
    HostFixture::TearDown();
  }

  // Lets unique_ptr release a record with plain delete. It serves the fixture's record and the
  // second record in the bad-index test.
  struct RecordDeleter {
    void operator()(MeshRecord* r) const { delete r; }
  };

  // Loads the scene and builds the record of the named object.
  MeshRecord& Build(const std::string& objects, const std::string& name = "Mesh",
                    const std::string& materials = "") {
    // Every call replaces both the scene and the record, so a reference returned by an earlier
    // Build no longer names a live record. The loops below finish with each record before calling
    // Build again.
    scene = std::make_unique<TestScene>(SceneText(objects, materials));
    record.reset(new MeshRecord);
    EXPECT_NE(record, nullptr);
    // The camera comes from the active view of the loaded document, and it fixes the projection
    // formula given above the fixture.
    HostNodeData* camera = HostView::EditorCamera(HostDocument::ActiveView(scene->document()));
    // Build returns 1 on success. Every test passes the same null argument and the fixture's
    // settings.
    EXPECT_EQ(record->Build(scene->Object(name), camera, raster.get(), &lights, nullptr, settings), 1);
    return *record;
  }

  // Wraps point and polygon lists in a polygon object named "Mesh". The extra text is spliced in
  // after the polygon list and must begin with a comma, e.g. a tags or position member.
  static std::string Mesh(const std::string& points, const std::string& polygons,
                          const std::string& extra = "") {
    return R"({"type": "polygon", "name": "Mesh", "points": [)" + points + R"(], "polygons": [)" +
           polygons + "]" + extra + "}";
  }

  std::unique_ptr<ZBuffer> raster;
  ExportSettings settings;
  LightRecord light;
  Stack<LightRecord*> lights;
  std::unique_ptr<TestScene> scene;
  std::unique_ptr<MeshRecord, RecordDeleter> record;
};

// Traced through the formula, (5, 0, 0) gives X = 50 + 100 * 5 / 10 = 100, which is on the border
// and not marked, while 5.01 gives 100.1 and is marked. At depth 0 or below nothing is divided:
// (2, 3, -10) has camera x and y (2, 3) and becomes (52, 47) at depth 0, marked.
TEST_F(MeshRecordTest, ProjectionMarksPointsBehindTheEyeOrOffTheScreen) {
  struct Case {
    const char* name;
    DVector point;
    DVector screen;
    bool marked;
  } cases[] = {
      {"centre", DVector(0, 0, 0), DVector(50, 50, 10), false},
      {"on the right border", DVector(5, 0, 0), DVector(100, 50, 10), false},
      {"past the right border", DVector(5.01, 0, 0), DVector(100.1, 50, 10), true},
      {"on the bottom border", DVector(0, -5, 0), DVector(50, 100, 10), false},
      {"past the bottom border", DVector(0, -5.01, 0), DVector(50, 100.1, 10), true},
      {"left of the screen", DVector(-5.01, 0, 0), DVector(-0.1, 50, 10), true},
      {"above the screen", DVector(0, 5.01, 0), DVector(50, -0.1, 10), true},
      // depth 0 and below: camera x and y undivided, offset and flipped
      {"depth exactly 0", DVector(2, 3, -10), DVector(52, 47, 0), true},
      {"behind the eye", DVector(2, 3, -20), DVector(52, 47, -10), true},
  };
  // Every case adds exactly one point, so point index i lines up with case i. The single triangle
  // [0, 1, 2] only gives the mesh a polygon, and the loop below checks every point.
  std::string points;
  for (const Case& c : cases) {
    if (!points.empty()) points += ", ";
    points += "[" + std::to_string(c.point.x) + ", " + std::to_string(c.point.y) + ", " +
              std::to_string(c.point.z) + "]";
  }
  MeshRecord& m = Build(Mesh(points, "[0, 1, 2]"));
  m.ProjectAndCull();
  ASSERT_EQ(m.pointCount, static_cast<std::int32_t>(std::size(cases)));
  for (std::int32_t i = 0; i < m.pointCount; ++i) {
    const Case& c = cases[i];
    EXPECT_NEAR(m.projected[i].x, c.screen.x, 1e-4) << c.name;
    EXPECT_NEAR(m.projected[i].y, c.screen.y, 1e-4) << c.name;
    EXPECT_NEAR(m.projected[i].z, c.screen.z, 1e-5) << c.name;
    EXPECT_EQ(m.markedPoints->IsSelected(i), c.marked) << c.name;
  }
}

// A triangle is culled only when all three corners fall past the same side: behind the eye, left,
// right, above or below. Corners spread over different sides are kept even when none of them is on
// screen.
TEST_F(MeshRecordTest, OnlyTrianglesWhollyOnOneSideOutsideTheViewAreCulled) {
  struct Case {
    const char* name;
    const char* corners;
    bool culled;
  } cases[] = {
      {"all behind the eye", "[0, 0, -20], [1, 0, -20], [0, 1, -20]", true},
      {"behind, left and below", "[0, 0, -20], [-20, 0, 0], [0, -20, 0]", false},
      {"all left", "[-20, 0, 0], [-21, 0, 0], [-20, 1, 0]", true},
      {"all right", "[20, 0, 0], [21, 0, 0], [20, 1, 0]", true},
      {"all above", "[0, 20, 0], [1, 20, 0], [0, 21, 0]", true},
      {"all below", "[0, -20, 0], [1, -20, 0], [0, -21, 0]", true},
      {"left and right", "[-20, 0, 0], [20, 0, 0], [-20, 1, 0]", false},
      {"one corner inside", "[0, 0, 0], [20, 0, 0], [20, 1, 0]", false},
  };
  // Each case adds three fresh points, so triangle i uses points 3i, 3i + 1 and 3i + 2, and culled
  // flag i belongs to case i.
  std::string points, polygons;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    points += (i ? ", " : "") + std::string(cases[i].corners);
    const int b = static_cast<int>(3 * i);
    polygons += (i ? ", [" : "[") + std::to_string(b) + ", " + std::to_string(b + 1) + ", " +
                std::to_string(b + 2) + "]";
  }
  MeshRecord& m = Build(Mesh(points, polygons));
  m.ProjectAndCull();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(m.culledPolygons->IsSelected(static_cast<std::int32_t>(i)), cases[i].culled)
        << cases[i].name;
}

// Triangle 0 projects to (50, 50), (50, 40), (60, 50), which runs clockwise on screen and faces
// the camera with normal (0, 0, -1). Triangle 1 takes the same corners reversed. Triangle 2 uses
// point (1, 0, 0) twice, so its normal is the zero vector and it is not flagged as a back face.
TEST_F(MeshRecordTest, BackFacesFaceAwayFromTheCamera) {
  MeshRecord& m = Build(Mesh("[0, 0, 0], [0, 1, 0], [1, 0, 0], [1, 0, 0]",
                             "[0, 1, 2], [0, 2, 1], [0, 2, 3]"));
  m.ProjectAndCull();
  m.CullBackFaces();
  EXPECT_FALSE(m.backFaces->IsSelected(0)) << "clockwise seen from the camera";
  EXPECT_TRUE(m.backFaces->IsSelected(1)) << "the corner order turned";
  EXPECT_FALSE(m.backFaces->IsSelected(2)) << "two equal corners";
  EXPECT_EQ(m.faceNormals[0].z, -1.0);
  EXPECT_EQ(m.faceNormals[2].x, 0.0);
  EXPECT_EQ(m.faceNormals[2].y, 0.0);
  EXPECT_EQ(m.faceNormals[2].z, 0.0);
}

// The quad [0, 1, 2, 3] becomes [0, 1, 2] and [0, 2, 3]. The polygons array is read at four
// entries per polygon, so the second triangle's corners start at index 4.
TEST_F(MeshRecordTest, QuadsAreTriangulatedInPlace) {
  MeshRecord& m = Build(Mesh("[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0]", "[0, 1, 2, 3]"));
  ASSERT_EQ(m.polygonCount, 2);
  EXPECT_EQ(m.polygons[2], 2);
  EXPECT_EQ(m.polygons[4 + 1], 2);
  EXPECT_EQ(m.polygons[4 + 2], 3);
}

// Two triangles meeting at a right angle along the edge from point 0 to point 1: the first faces
// the camera (normal (0, 0, -1)), the second faces -x.
const char* kRoofPoints = "[0, 0, 0], [0, 1, 0], [1, 0, 0], [0, 0, 1]";
const char* kRoofPolygons = "[0, 1, 2], [0, 3, 1]";

// Edge 0-1 is shared by two faces at 90 degrees, with normals (0, 0, -1) and (-1, 0, 0). Smoothing
// gives their normalised mean (-h, 0, -h) at points 0 and 1, so an angle of 100 smooths and an
// angle of 60 keeps the face normal.
TEST_F(MeshRecordTest, CornerNormalsSmoothOnlyWithinThePhongAngle) {
  // h = sqrt(0.5) is each nonzero component of the unit mean of the two face normals.
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    const char* phong;
    DVector sharedCorner;
  } cases[] = {
      {"no Phong tag: the face normal", "", DVector(0, 0, -1)},
      {"angle 0 smooths across everything", R"(, "tags": [{"type": "phong", "angle": 0}])", DVector(-h, 0, -h)},
      {"angle 100 takes the neighbour at 90", R"(, "tags": [{"type": "phong", "angle": 100}])", DVector(-h, 0, -h)},
      {"angle 60 keeps its own normal", R"(, "tags": [{"type": "phong", "angle": 60}])", DVector(0, 0, -1)},
  };
  for (const Case& c : cases) {
    MeshRecord& m = Build(Mesh(kRoofPoints, kRoofPolygons, c.phong));
    DVector a, b, corner;
    // The test reads a and b as the normals at points 0 and 1 of polygon 0, and corner as the
    // normal at point 2.
    m.VertexNormals(0, a, b, corner);
    EXPECT_NEAR(a.x, c.sharedCorner.x, 1e-12) << c.name;
    EXPECT_NEAR(a.z, c.sharedCorner.z, 1e-12) << c.name;
    EXPECT_NEAR(b.x, c.sharedCorner.x, 1e-12) << c.name;
    // Point 2 belongs to the first triangle alone.
    EXPECT_EQ(corner.x, 0.0) << c.name;
    EXPECT_EQ(corner.z, -1.0) << c.name;
  }
  // Angle 0 is stored as phongCos -1, and no angle between two normals has a cosine below that, so
  // angle 0 smooths across every edge.
  MeshRecord& zero = Build(Mesh(kRoofPoints, kRoofPolygons, R"(, "tags": [{"type": "phong", "angle": 0}])"));
  EXPECT_EQ(zero.hasPhong, 1);
  EXPECT_EQ(zero.phongCos, -1.0f);
}

// NeighbourAcrossEdge takes a polygon and the two points of one of its edges, in either order. It
// returns the other polygon on that edge, or -1 when the polygon is alone there.
TEST_F(MeshRecordTest, NeighboursAcrossAnEdge) {
  MeshRecord& m = Build(Mesh(kRoofPoints, kRoofPolygons));
  EXPECT_EQ(m.NeighbourAcrossEdge(0, 0, 1), 1);
  EXPECT_EQ(m.NeighbourAcrossEdge(0, 1, 0), 1);
  EXPECT_EQ(m.NeighbourAcrossEdge(1, 1, 0), 0);
  EXPECT_EQ(m.NeighbourAcrossEdge(0, 1, 2), -1) << "an edge of the polygon alone";
}

// Tags apply in order, and later ones override earlier ones. Red covers all four triangles, A
// turns 0 and 1 blue, then B turns 1 and 2 green, leaving 3 red. The tag restricted to the missing
// selection adds no material, so three remain.
TEST_F(MeshRecordTest, MaterialsComeFromTheTextureTags) {
  const std::string materials = R"({"name": "Red", "color": {"color": [1, 0, 0]}},
      {"name": "Blue", "color": {"color": [0, 0, 1]}},
      {"name": "Green", "color": {"color": [0, 1, 0]}})";
  const std::string fourTriangles = "[0, 1, 2], [0, 2, 3], [0, 3, 4], [0, 4, 1]";
  const std::string points = "[0, 0, 0], [0, 1, 0], [1, 0, 0], [0, -1, 0], [-1, 0, 0]";
  const std::string tags = R"(, "tags": [
      {"type": "texture", "material": "Red"},
      {"type": "selection", "name": "A", "polygons": [0, 1]},
      {"type": "selection", "name": "B", "polygons": [1, 2]},
      {"type": "texture", "material": "Blue", "restriction": "A"},
      {"type": "texture", "material": "Green", "restriction": "B"},
      {"type": "texture", "material": "Blue", "restriction": "Missing"}])";
  MeshRecord& m = Build(Mesh(points, fourTriangles, tags), "Mesh", materials);
  EXPECT_EQ(m.materials.count, 3) << "the tag naming a missing selection adds nothing";
  const FVector want[] = {FVector(0, 0, 1), FVector(0, 1, 0), FVector(0, 1, 0), FVector(1, 0, 0)};
  for (std::int32_t p = 0; p < 4; ++p) {
    const MaterialInfo* material = m.MaterialForPolygon(p);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->colour.x, want[p].x) << "polygon " << p;
    EXPECT_EQ(material->colour.y, want[p].y) << "polygon " << p;
    EXPECT_EQ(material->colour.z, want[p].z) << "polygon " << p;
  }
}

// Each case must end with exactly one material that covers all polygons. Of two unrestricted tags
// on the object the last wins; a parent's tag serves when the object has none; and with no tags
// anywhere the default is mid grey.
TEST_F(MeshRecordTest, TheUnrestrictedMaterialIsInheritedOrTheDefault) {
  const std::string materials = R"({"name": "Red", "color": {"color": [1, 0, 0]}},
      {"name": "Blue", "color": {"color": [0, 0, 1]}})";
  const std::string mesh = Mesh("[0, 0, 0], [0, 1, 0], [1, 0, 0]", "[0, 1, 2]");
  struct Case {
    const char* name;
    std::string objects;
    FVector colour;
  } cases[] = {
      {"no tags anywhere: mid grey", mesh, FVector(0.5f, 0.5f, 0.5f)},
      {"from the parent",
       R"({"type": "null", "name": "Parent", "tags": [{"type": "texture", "material": "Blue"}], "children": [)" +
           mesh + "]}",
       FVector(0, 0, 1)},
      {"the last unrestricted tag",
       Mesh("[0, 0, 0], [0, 1, 0], [1, 0, 0]", "[0, 1, 2]",
            R"(, "tags": [{"type": "texture", "material": "Blue"}, {"type": "texture", "material": "Red"}])"),
       FVector(1, 0, 0)},
  };
  for (const Case& c : cases) {
    MeshRecord& m = Build(c.objects, "Mesh", materials);
    ASSERT_EQ(m.materials.count, 1) << c.name;
    EXPECT_EQ(m.materials.data[0]->allPolygons, 1) << c.name;
    const MaterialInfo* material = m.MaterialForPolygon(0);
    EXPECT_EQ(material->colour.x, c.colour.x) << c.name;
    EXPECT_EQ(material->colour.z, c.colour.z) << c.name;
  }
}

// The mean of the three object points is (1, 0, 0), and the position (10, 0, 0) moves it to world
// (11, 0, 0).
TEST_F(MeshRecordTest, TheCentreIsTheMeanPointInWorldSpace) {
  MeshRecord& m = Build(Mesh("[0, 0, 0], [2, 1, 0], [1, -1, 0]", "[0, 1, 2]", R"(, "position": [10, 0, 0])"));
  const DVector c = m.Centre();
  EXPECT_DOUBLE_EQ(c.x, 11.0);
  EXPECT_DOUBLE_EQ(c.y, 0.0);
  EXPECT_DOUBLE_EQ(c.z, 0.0);
}

// First and second both lie 5 from the centre, and in each order the one pushed first wins, so
// ties keep list order. The light named nearer lies 4 away and wins even though it was pushed
// last.
TEST_F(MeshRecordTest, OfTwoLightsAtEqualDistanceTheEarlierIsNearest) {
  MeshRecord m;  // the choice reads only the light list
  m.lights = &lights;
  LightRecord first, second, nearer;
  first.position = DVector(10, 5, 0);
  second.position = DVector(10, -5, 0);
  nearer.position = DVector(10, 0, 4);
  const DVector centre(10, 0, 0);
  lights.Clear();
  lights.Push(&first);
  lights.Push(&second);
  EXPECT_EQ(m.NearestLight(centre), &first);
  lights.Clear();
  lights.Push(&second);
  lights.Push(&first);
  EXPECT_EQ(m.NearestLight(centre), &second);
  lights.Push(&nearer);
  EXPECT_EQ(m.NearestLight(centre), &nearer);
}

// The first record reaches the host's polygon array through polygons. Writing 99 into corner 1
// means the second Build of the same object sees an index past its three points, and that Build
// must return 0.
TEST_F(MeshRecordTest, AMeshWithIndicesOutsideItsPointsIsNotBuilt) {
  // The scene loader refuses such a mesh; a host handing one over must not make the record
  // read outside its points.
  scene = std::make_unique<TestScene>(SceneText(Mesh("[0, 0, 0], [0, 1, 0], [1, 0, 0]", "[0, 1, 2]")));
  record.reset(new MeshRecord);
  HostNodeData* camera = HostView::EditorCamera(HostDocument::ActiveView(scene->document()));
  ASSERT_EQ(record->Build(scene->Object("Mesh"), camera, raster.get(), &lights, nullptr, settings), 1);
  // Damage the host's polygon array in place: the adjacency refuses the index.
  auto* polygons = const_cast<std::int32_t*>(record->polygons);
  polygons[1] = 99;
  std::unique_ptr<MeshRecord, RecordDeleter> again(new MeshRecord);
  EXPECT_EQ(again->Build(scene->Object("Mesh"), camera, raster.get(), &lights, nullptr, settings), 0);
}

// Each pass creates and builds a fresh record while the step is armed, so any allocation the step
// fails falls inside new or Build. A pass whose step never failed must yield a full build with two
// materials: the unrestricted Red and the Red restricted to A.
TEST_F(MeshRecordTest, AFailedAllocationFailsTheBuildOrLeavesAWholeRecordAndLeaksNothing) {
  scene = std::make_unique<TestScene>(SceneText(
      Mesh(kRoofPoints, kRoofPolygons,
           R"(, "tags": [{"type": "texture", "material": "Red"}, {"type": "selection", "name": "A", "polygons": [1]},
                         {"type": "texture", "material": "Red", "restriction": "A"}])"),
      R"({"name": "Red", "color": {"color": [1, 0, 0]}})"));
  HostNodeData* camera = HostView::EditorCamera(HostDocument::ActiveView(scene->document()));
  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    auto* m = new MeshRecord;
    std::int32_t built = 0;
    // The checks on m allow for new returning null while the step is armed.
    if (m) built = m->Build(scene->Object("Mesh"), camera, raster.get(), &lights, nullptr, settings);
    step.Disarm();
    // A record left unbuilt for want of memory leaves its object out of the frame: the export
    // must hear of it.
    if (m && !built) {
      EXPECT_EQ(IsOutOfMemory(), 1);
    }
    if (m && built) {
      // A record that says it was built holds everything the passes read.
      EXPECT_TRUE(m->points && m->projected && m->faceNormals && m->adjacency);
      EXPECT_TRUE(m->markedPoints && m->backFaces && m->culledPolygons);
      // A host text that cannot be copied hides a restricted tag, as an unusable tag is skipped.
      EXPECT_GE(m->materials.count, 1);
      for (std::int32_t i = 0; i < m->materials.count; ++i) EXPECT_NE(m->materials.data[i]->polygons, nullptr);
    }
    if (!step.Failed()) {
      EXPECT_EQ(built, 1);
      EXPECT_EQ(m->materials.count, 2);
    }
    delete m;
  });
}

}  // namespace
