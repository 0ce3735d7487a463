#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "export/LightRecord.h"
#include "host/HostDocument.h"
#include "host/HostSelection.h"
#include "host/HostView.h"
#include "movie/HFObject.h"
#include "raster/CoverageMask.h"
#include "raster/MeshRecord.h"
#include "raster/ViewClip.h"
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

TEST_F(SilhouetteEdgesTest, NormalsExactlyAtTheCreaseAngleMakeACrease) {
  // The roof's two faces get normals whose dot product is chosen around the cosine of the
  // crease angle worked out in double precision and rounded to a float, the value the crease
  // test compares with: at an angle of 1, and at one whose single-precision cosine differs
  // from that in the last bit.
  float apart = 0.5f;
  while (std::cos(apart) == static_cast<float>(std::cos(static_cast<double>(apart))))
    apart = std::nextafter(apart, 2.0f);
  const std::string roof = Mesh("[0, -1, 0], [0, 1, 0], [-1, 0, 1], [1, 0, 1]", "[0, 2, 1], [0, 1, 3]");
  for (const float angle : {1.0f, apart}) {
    const double k = static_cast<float>(std::cos(static_cast<double>(angle)));
    struct Case {
      const char* name;
      double dot;
      std::int32_t creases;
    } cases[] = {
        {"exactly the crease angle", k, 1},
        {"a hair wider than the crease angle", std::nextafter(k, -1.0), 1},
        {"a hair narrower than the crease angle", std::nextafter(k, 2.0), 0},
    };
    settings.lineStyle.creaseAngle = angle;
    for (const Case& c : cases) {
      MeshRecord& m = Drawn(roof);
      ASSERT_FALSE(m.backFaces->IsSelected(0) || m.backFaces->IsSelected(1));
      m.faceNormals[0] = DVector(0, 0, -1);
      m.faceNormals[1] = DVector(std::sqrt(1.0 - c.dot * c.dot), 0, -c.dot);
      EXPECT_EQ(Creases(), c.creases) << c.name << " at " << angle;
    }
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

TEST_F(SilhouetteEdgesTest, AnEdgeIsSampledAtTheDepthOfItsOwnPoints) {
  // In camera space the edge runs from depth 1 to depth 100; projected, its middle lies at
  // depth 2 / (1 + 1 / 100), not half way. A surface at depth 10 over the middle of the screen
  // lies behind the edge there.
  MeshRecord m;
  m.zbuffer = raster.get();
  for (std::int32_t y = 49; y <= 51; ++y)
    for (std::int32_t x = 40; x <= 60; ++x) raster->PlotDepth(x, y, 10.0f, IdPair{1, 1});
  Stack<LineSegment> pieces;
  m.ClipSegmentToVisible(DVector(10, 50, 1), DVector(90, 50, 100), pieces);
  ASSERT_EQ(pieces.count, 1);
  EXPECT_EQ(pieces.data[0].a.x, 10);
  EXPECT_EQ(pieces.data[0].b.x, 90);
}

// A sheet folded away from the camera along x = 0, where it lies at z = 0; its outer sides come
// a unit nearer. Seen from (0, 0, -10), the valley runs down the raster's middle column from row
// 30 to row 70, and both faces lie a little in front of it on every pixel around it.
const char* const kValleyPoints = "[-2, -2, -1], [-2, 2, -1], [0, 2, 0], [0, -2, 0], [2, 2, -1], [2, -2, -1]";
const char* const kValleyTriangles = "[0, 1, 2], [0, 2, 3], [3, 2, 4], [3, 4, 5]";

TEST_F(SilhouetteEdgesTest, AValleyIsDrawnOverItsOwnFacesButNotUnderASurfaceJustInFront) {
  settings.lineStyle.creaseAngle = 0.5f;  // the faces meet at about 53 degrees
  struct Case {
    const char* name;
    bool sticker;  // another object's surface a hundredth of a unit in front of rows 45 to 55
  } cases[] = {{"the valley alone", false}, {"under a sticker", true}};
  for (const Case& c : cases) {
    MeshRecord& m = Drawn(Mesh(kValleyPoints, kValleyTriangles));
    if (c.sticker)
      for (std::int32_t y = 45; y <= 55; ++y)
        for (std::int32_t x = 40; x <= 60; ++x)
          raster->PlotDepth(x, y, raster->DepthAt(static_cast<float>(x), static_cast<float>(y)) - 0.01f, IdPair{7, 7});
    Stack<LineSegment> pieces;
    for (std::int32_t i = 0; i < m.polygonCount; ++i) {
      const std::int32_t* p = m.polygons + 4 * i;
      m.AddCreaseEdge(i, p[0], p[1], pieces);
      m.AddCreaseEdge(i, p[1], p[2], pieces);
      m.AddCreaseEdge(i, p[2], p[0], pieces);
    }
    // The rows the pieces run over.
    std::vector<bool> drawn(100, false);
    for (std::int32_t i = 0; i < pieces.count; ++i) {
      EXPECT_NEAR(pieces.data[i].a.x, 50, 1e-9) << c.name;
      const double y0 = std::min(pieces.data[i].a.y, pieces.data[i].b.y);
      const double y1 = std::max(pieces.data[i].a.y, pieces.data[i].b.y);
      for (std::int32_t y = 0; y < 100; ++y) drawn[y] = drawn[y] || (y >= y0 && y <= y1);
    }
    // A sample counts as visible where a pixel next to it shows the valley: under the sticker's
    // first and last row.
    for (std::int32_t y = 31; y < 70; ++y)
      EXPECT_EQ(drawn[y], !c.sticker || y < 47 || y > 54) << c.name << ", row " << y;
  }
}

TEST_F(SilhouetteEdgesTest, AnEdgeOfAFaceSeenEdgeOnStaysHiddenBehindAnotherPartOfItsObject) {
  // Polygon 0 runs from the edge at depth 10 straight away from the camera, so that it covers
  // hardly a pixel and its plane passes near every depth over the pixels around the edge; a
  // square of the same object at depth 9 lies in front of all of it.
  MeshRecord& m = Drawn(Mesh("[0, -2, 0], [0, 2, 0], [0.01, 0, 5], [-3, -3, -1], [-3, 3, -1], [3, 3, -1], [3, -3, -1]",
                             "[0, 1, 2], [3, 4, 5], [3, 5, 6]"));
  ASSERT_FALSE(m.backFaces->IsSelected(0));
  Stack<LineSegment> pieces;
  m.AddSilhouetteEdge(0, 0, 1, pieces);
  EXPECT_EQ(pieces.count, 0);
}

// The sampling as written out: every sample of the edge in turn.
Stack<LineSegment> EverySampleWalked(const ZBuffer& z, const DVector& p, const DVector& q) {
  Stack<LineSegment> out;
  const DVector d(q.x - p.x, q.y - p.y, q.z - p.z);
  const float len = static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y));
  auto visible = [&](const DVector& s) {
    return z.IsVisible(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)) != 0;
  };
  bool open = visible(p);
  DVector start(p.x, p.y, 0.0);
  // With both ends in front of the eye, 1 / depth runs linearly along the projected edge.
  const bool perspective = p.z > 0 && q.z > 0 && p.z != q.z;
  if (len > 0.0f && std::isfinite(len)) {
    for (std::int64_t s = 1; static_cast<double>(s) / len <= 1.0; ++s) {
      const double t = static_cast<double>(s) / len;
      const double z = perspective ? 1.0 / ((1.0 - t) / p.z + t / q.z) : p.z + t * d.z;
      const DVector sample(p.x + t * d.x, p.y + t * d.y, z);
      const bool seen = visible(sample);
      if (open && !seen) {
        out.Push(LineSegment{start, DVector(sample.x, sample.y, 0.0)});
        open = false;
      } else if (!open && seen) {
        start = DVector(sample.x, sample.y, 0.0);
        open = true;
      }
    }
  }
  if (open) out.Push(LineSegment{start, DVector(q.x, q.y, 0.0)});
  return out;
}

bool SamePoint(const DVector& a, const DVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(SilhouetteEdgesTest, EdgesReachingFarOffTheRasterGiveTheRunsOfTheirEverySample) {
  // Nearer surfaces over parts of the raster, so that runs open and close on it, and in bands
  // across its two outermost columns and rows, which samples up to two pixels off it still see.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::int32_t k = 0; k < 12; ++k) {
    const std::int32_t x0 = static_cast<std::int32_t>(unit(random) * 90), y0 = static_cast<std::int32_t>(unit(random) * 90);
    for (std::int32_t y = y0; y < y0 + 10; ++y)
      for (std::int32_t x = x0; x < x0 + 10; ++x) raster->PlotDepth(x, y, static_cast<float>(1 + 8 * unit(random)), IdPair{1, 1});
  }
  for (std::int32_t i = 0; i < 100; ++i) {
    if (i / 3 % 2) continue;
    for (std::int32_t edge : {0, 1, 98, 99}) {
      raster->PlotDepth(edge, i, 1.0f, IdPair{1, 1});
      raster->PlotDepth(i, edge, 1.0f, IdPair{1, 1});
    }
  }
  MeshRecord m;
  m.zbuffer = raster.get();
  // Ends at distance r around the raster's centre, with depths in [zLo, zHi].
  struct Kind {
    const char* name;
    double nearR, farR;  // the first end within nearR pixels of the centre, the second within farR
    double zLo, zHi;
  } kinds[] = {
      {"both ends on the raster", 40, 40, 0.5, 9},
      {"one end far off", 40, 30000, 0.5, 9},
      {"both ends far off, passing the raster or not", 30000, 30000, 0.5, 9},
      {"depths through 0 off the raster", 20000, 20000, -3, 3},
      {"depth 0 at an end", 60, 20000, 0, 0},
      {"along a side, just off the raster", -1, 300, 0.5, 9},
  };
  for (const Kind& kind : kinds) {
    for (std::int32_t i = 0; i < 60; ++i) {
      auto end = [&](double r, bool zeroDepth) {
        const double a = 2 * std::acos(-1.0) * unit(random), d = r * unit(random);
        const double z = zeroDepth ? 0.0 : kind.zLo + (kind.zHi - kind.zLo) * unit(random);
        return DVector(50 + d * std::cos(a), 50 + d * std::sin(a), z);
      };
      // Both ends up to three pixels off one side (nearR -1), along it and past its corners.
      auto alongSide = [&](std::int32_t side) {
        const double off = -3 + 3 * unit(random), along = -kind.farR + 2 * kind.farR * unit(random);
        const double z = kind.zLo + (kind.zHi - kind.zLo) * unit(random);
        const double across = side % 2 ? 99 - off : off;
        return side < 2 ? DVector(across, 50 + along, z) : DVector(50 + along, across, z);
      };
      const bool zeroAtEnd = kind.zLo == kind.zHi;
      DVector p, q;
      if (kind.nearR < 0) {
        p = alongSide(i % 4);
        q = alongSide(i % 4);
      } else {
        p = end(kind.nearR, false);
        q = end(kind.farR, zeroAtEnd);
      }
      if (zeroAtEnd) p.z = 0.5 + 8 * unit(random);
      if (i % 2) std::swap(p, q);
      Stack<LineSegment> pieces;
      m.ClipSegmentToVisible(p, q, pieces);
      const Stack<LineSegment> expected = EverySampleWalked(*raster, p, q);
      ASSERT_EQ(pieces.count, expected.count) << kind.name << ", edge " << i;
      for (std::int32_t j = 0; j < pieces.count; ++j) {
        EXPECT_TRUE(SamePoint(pieces.data[j].a, expected.data[j].a)) << kind.name << ", edge " << i;
        EXPECT_TRUE(SamePoint(pieces.data[j].b, expected.data[j].b)) << kind.name << ", edge " << i;
      }
    }
  }
}

TEST_F(SilhouetteEdgesTest, AnEdgeMillionsOfMillionsOfPixelsLongIsSampledWhereItCrossesTheRaster) {
  // Seen through a lens that magnifies enormously, an edge that starts on the raster runs on
  // for 1e26 pixels; one sample per pixel would never end. All of the raster is clear: the run
  // ends at the first sample whose nine pixels are all off the raster.
  MeshRecord m;
  m.zbuffer = raster.get();
  struct Case {
    const char* name;
    DVector p, q;
    double openedAt, closedAt;
  } cases[] = {
      {"leaving the raster", DVector(50, 50, 5), DVector(50 + 1e26, 50, 5), 50, 101},
      // Near Q the samples' x, -1e26 + t * 1e26, lie some 1e10 pixels apart: one is 0.
      {"coming in from far off", DVector(-1e26, 50, 5), DVector(50, 50, 5), 0, 50},
  };
  for (const Case& c : cases) {
    Stack<LineSegment> pieces;
    m.ClipSegmentToVisible(c.p, c.q, pieces);
    ASSERT_EQ(pieces.count, 1) << c.name;
    EXPECT_NEAR(pieces.data[0].a.x, c.openedAt, 0.01) << c.name;
    EXPECT_NEAR(pieces.data[0].b.x, c.closedAt, 0.01) << c.name;
    EXPECT_EQ(pieces.data[0].b.y, 50) << c.name;
  }
}

// The camera at (0, 0, -10) looks along +z; the floor triangle runs from behind it (z = -30) to
// in front (z = 10). Its edges are cut where they leave the view: drawn, they stay on the frame
// (give or take the two pixels a visible sample may lie off it), and nothing behind the eye shows.
TEST_F(SilhouetteEdgesTest, AnEdgeReachingBehindTheEyeIsDrawnOnlyWhereItIsInView) {
  struct Case {
    const char* name;
    const char* points;
    std::int32_t a, b;
    bool drawn;
  } cases[] = {
      {"from behind to in front", "[-1, -2, -30], [-1, -2, 10], [3, -2, 10]", 0, 1, true},
      {"wholly behind", "[-1, -2, -30], [-1, -2, -12], [3, -2, 10]", 0, 1, false},
  };
  for (const Case& c : cases) {
    MeshRecord& m = Drawn(Mesh(c.points, "[0, 1, 2]"));
    Stack<LineSegment> pieces;
    m.AddSilhouetteEdge(0, c.a, c.b, pieces);
    EXPECT_EQ(pieces.count > 0, c.drawn) << c.name;
    for (std::int32_t i = 0; i < pieces.count; ++i)
      for (const DVector& e : {pieces.data[i].a, pieces.data[i].b}) {
        EXPECT_GE(e.x, -3.0) << c.name;
        EXPECT_LE(e.x, 103.0) << c.name;
        EXPECT_GE(e.y, -3.0) << c.name;
        EXPECT_LE(e.y, 103.0) << c.name;
      }
  }
}

// Where the near plane cuts an edge or a triangle, the cut has exactly the near depth, so it is
// visible only where the raster shows it, like any other point in front of the eye.
TEST(ViewClipTest, CutsAtTheNearPlaneHaveExactlyItsDepth) {
  const ViewClip clip(100, 100, 50.0f, 50.0f, 100.0f);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> across(-0.5, 0.5), behind(-50.0, -1e-6), ahead(1e-6, 50.0);
  for (int round = 0; round < 1000; ++round) {
    const double za = behind(random), zb = ahead(random);
    // From behind the eye through it to a point in view: only the near plane cuts.
    const DVector b0(across(random) * zb, across(random) * zb, zb);
    DVector b = b0, a(b0.x * za / zb, b0.y * za / zb, za);
    ASSERT_TRUE(clip.ClipSegment(a, b)) << round;
    ASSERT_EQ(a.z, ViewClip::kNearDepth) << round;
    const ViewClip::Vertex in[3] = {{DVector(0, 0, za), {}, {}}, {DVector(0.1 * zb, 0, zb), {}, {}},
                                    {DVector(0, 0.1 * zb, zb), {}, {}}};
    ViewClip::Vertex out[ViewClip::kMaxVertices];
    const int n = clip.ClipPolygon(in, 3, out);
    for (int k = 0; k < n; ++k) ASSERT_GE(out[k].camera.z, ViewClip::kNearDepth) << round;
  }
}

}  // namespace
