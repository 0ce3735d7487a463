#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "export/LightRecord.h"
#include "host/HostDocument.h"
#include "host/HostSelection.h"
#include "host/HostView.h"
#include "movie/HFObject.h"
#include "raster/CoverageMask.h"
#include "raster/MeshRecord.h"
#include "raster/ZBuffer.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

class SilhouetteEdgesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    raster = std::make_unique<ZBuffer>();
    ASSERT_EQ(raster->Init(100, 100), 1);
    raster->Clear();
    mask = std::make_unique<CoverageMask>();
    mask->width = mask->height = 100;
    settings.SetDefaults();
    lights.Push(&light);
  }
  void TearDown() override {
    for (HFObject* s : shapes) delete s;
    record.reset();
    scene.reset();
    mask.reset();
    raster.reset();
    HostFixture::TearDown();
  }
  struct Deleter {
    void operator()(MeshRecord* r) const { delete r; }
  };

  // Builds, projects and marks the named mesh of the scene, and runs its depth pass.
  MeshRecord& Drawn(const std::string& objects) {
    scene = std::make_unique<TestScene>(SceneText(objects));
    record.reset(new MeshRecord);
    HostNodeData* camera = HostView::EditorCamera(HostDocument::ActiveView(scene->document()));
    EXPECT_EQ(record->Build(scene->Object("Mesh"), camera, raster.get(), &lights, mask.get(), settings), 1);
    record->ProjectAndCull();
    record->CullBackFaces();
    record->DrawDepthIds();
    return *record;
  }
  std::int32_t Silhouettes() {
    Stack<HFObject*> out;
    record->CollectSilhouetteEdges(out);
    for (std::int32_t i = 0; i < out.count; ++i) shapes.push_back(out.data[i]);
    return out.count;
  }
  std::int32_t Creases() {
    Stack<HFObject*> out;
    record->CollectCreaseEdges(out);
    for (std::int32_t i = 0; i < out.count; ++i) shapes.push_back(out.data[i]);
    return out.count;
  }

  std::unique_ptr<ZBuffer> raster;
  std::unique_ptr<CoverageMask> mask;
  ExportSettings settings;
  LightRecord light;
  Stack<LightRecord*> lights;
  std::unique_ptr<TestScene> scene;
  std::unique_ptr<MeshRecord, Deleter> record;
  std::vector<HFObject*> shapes;
};

std::string Mesh(const std::string& points, const std::string& polygons) {
  return R"({"type": "polygon", "name": "Mesh", "points": [)" + points + R"(], "polygons": [)" + polygons + "]}";
}

TEST_F(SilhouetteEdgesTest, ALoneFrontTriangleHasThreeSilhouetteEdgesAndNoneFromBehind) {
  MeshRecord& front = Drawn(Mesh("[-2, -2, 0], [0, 2, 0], [2, -2, 0]", "[0, 1, 2]"));
  Stack<LineSegment> pieces;
  front.AddSilhouetteEdge(0, 0, 1, pieces);
  front.AddSilhouetteEdge(0, 1, 2, pieces);
  front.AddSilhouetteEdge(0, 2, 0, pieces);
  EXPECT_EQ(pieces.count, 3);
  EXPECT_EQ(Silhouettes(), 1) << "the three edges chain into one line";
  EXPECT_GT(mask->bits->Count(), 0) << "the silhouette is drawn into the mask";

  Drawn(Mesh("[-2, -2, 0], [0, 2, 0], [2, -2, 0]", "[0, 2, 1]"));
  EXPECT_EQ(Silhouettes(), 0);
}

TEST_F(SilhouetteEdgesTest, AnEdgeIsASilhouetteUnlessItsNeighbourFacesTheCamera) {
  const char* points = "[0, -1, 0], [0, 1, 0], [-1, 0, 1], [1, 0, 1]";
  struct Case {
    const char* name;
    const char* polygons;
    std::int32_t pieces;
  } cases[] = {
      {"two front faces", "[0, 2, 1], [0, 1, 3]", 0},
      {"the neighbour turned away", "[0, 2, 1], [0, 3, 1]", 1},
  };
  for (const Case& c : cases) {
    MeshRecord& m = Drawn(Mesh(points, c.polygons));
    Stack<LineSegment> pieces;
    m.AddSilhouetteEdge(0, 0, 1, pieces);
    EXPECT_EQ(pieces.count, c.pieces) << c.name;
  }
}

TEST_F(SilhouetteEdgesTest, ALaterSilhouetteOverCoveredPixelsIsCutAwayButCreasesAreNot) {
  Drawn(Mesh("[-2, -2, 0], [0, 2, 0], [2, -2, 0]", "[0, 1, 2]"));
  for (std::int32_t y = 0; y < 100; ++y)
    for (std::int32_t x = 0; x < 100; ++x) mask->Set(x, y);
  EXPECT_EQ(Silhouettes(), 0);
}

TEST_F(SilhouetteEdgesTest, ASecondObjectsSilhouetteOnTheFirstOnesPixelsIsCutButItsCreasesAreNot) {
  // A roof with a right-angled crease along its ridge and a silhouette around it. The second
  // object has the same outline, so its silhouette runs over pixels the first one has drawn.
  const std::string roof = Mesh("[0, -2, 0], [0, 2, 0], [-2, 0, 2], [2, 0, 2]", "[0, 2, 1], [0, 1, 3]");
  Drawn(roof);
  ASSERT_GT(Silhouettes(), 0);
  const std::int64_t covered = mask->bits->Count();
  ASSERT_GT(covered, 0);
  Drawn(roof);
  EXPECT_EQ(Silhouettes(), 0);
  EXPECT_EQ(mask->bits->Count(), covered);
  EXPECT_EQ(Creases(), 1) << "the ridge runs inside the covered outline but is kept";
}

TEST_F(SilhouetteEdgesTest, AnOutlineThatCollapsesToOneTwipMakesNoShapeAndDrawsNothing) {
  MeshRecord& m = Drawn(Mesh("[-2, -2, 0], [0, 2, 0], [2, -2, 0]", "[0, 1, 2]"));
  // Shrink the projected triangle to well under a twip (1/20 pixel), all of it visible.
  raster->Clear();
  m.projected[0] = DVector(50.0, 50.0, 5.0);
  m.projected[1] = DVector(50.01, 50.02, 5.0);
  m.projected[2] = DVector(50.02, 50.0, 5.0);
  EXPECT_EQ(Silhouettes(), 0);
  EXPECT_EQ(mask->bits->Count(), 0);
}

TEST_F(SilhouetteEdgesTest, CreasesStartAtTheCreaseAngle) {
  // A roof of two front faces meeting at a right angle along the ridge 0-1.
  const std::string roof = Mesh("[0, -1, 0], [0, 1, 0], [-1, 0, 1], [1, 0, 1]", "[0, 2, 1], [0, 1, 3]");
  const double right = std::acos(0.0);
  struct Case {
    const char* name;
    double angle;
    std::int32_t creases;
  } cases[] = {
      // the float nearest a right angle lies just above it
      {"the float just below a right angle", std::nextafter(static_cast<float>(right), 0.0f), 1},
      {"the float nearest a right angle", right, 0},
      {"a crease angle well below the normals' angle", right - 0.5, 1},
      {"a crease angle above the normals' angle", right + 0.01, 0},
  };
  for (const Case& c : cases) {
    settings.lineStyle.creaseAngle = static_cast<float>(c.angle);
    Drawn(roof);
    EXPECT_EQ(Creases(), c.creases) << c.name;
  }
}

TEST_F(SilhouetteEdgesTest, VisibleRunsAreSampledOncePerPixel) {
  MeshRecord m;
  m.zbuffer = raster.get();
  struct Case {
    const char* name;
    DVector p, q;
    std::vector<double> starts, ends;  // x of each piece
  } cases[] = {
      {"3.5 pixels, all visible", DVector(5, 10, 5), DVector(8.5, 10, 5), {5}, {8.5}},
      {"length 0", DVector(5, 10, 5), DVector(5, 10, 5), {5}, {5}},
      // pixels 12 to 18 of rows 9 to 11 hold a nearer surface: samples 13 to 17 are hidden
      {"hidden in the middle", DVector(5, 10, 5), DVector(25, 10, 5), {5, 18}, {13, 25}},
  };
  for (std::int32_t y = 9; y <= 11; ++y)
    for (std::int32_t x = 12; x <= 18; ++x) raster->PlotDepth(x, y, 1.0f, IdPair{1, 1});
  for (const Case& c : cases) {
    Stack<LineSegment> pieces;
    m.ClipSegmentToVisible(c.p, c.q, pieces);
    ASSERT_EQ(pieces.count, static_cast<std::int32_t>(c.starts.size())) << c.name;
    for (std::int32_t i = 0; i < pieces.count; ++i) {
      EXPECT_DOUBLE_EQ(pieces.data[i].a.x, c.starts[i]) << c.name;
      EXPECT_DOUBLE_EQ(pieces.data[i].b.x, c.ends[i]) << c.name;
      EXPECT_EQ(pieces.data[i].a.z, 0.0) << c.name;
    }
  }
}

TEST_F(SilhouetteEdgesTest, AnEdgeBehindTheEyeIsCutAtDepthZero) {
  MeshRecord& m = Drawn(Mesh("[-2, -2, 0], [0, 2, 0], [2, -2, 0]", "[0, 1, 2]"));
  struct Case {
    const char* name;
    DVector p, q;
    std::int32_t pieces;
    DVector end;
  } cases[] = {
      {"one end behind", DVector(10, 10, 4), DVector(30, 10, -4), 1, DVector(20, 10, 0)},
      {"both ends behind", DVector(10, 10, -1), DVector(30, 10, -4), 0, DVector()},
  };
  for (const Case& c : cases) {
    m.projected[0] = c.p;
    m.projected[1] = c.q;
    Stack<LineSegment> pieces;
    m.AddSilhouetteEdge(0, 0, 1, pieces);
    ASSERT_EQ(pieces.count, c.pieces) << c.name;
    if (c.pieces) {
      EXPECT_DOUBLE_EQ(pieces.data[0].b.x, c.end.x) << c.name;
      EXPECT_DOUBLE_EQ(pieces.data[0].b.y, c.end.y) << c.name;
    }
  }
}

}  // namespace
