#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bsp/MaterialInfo.h"
#include "export/LightRecord.h"
#include "host/HostDocument.h"
#include "host/HostGeneral.h"
#include "host/HostAdjacency.h"
#include "host/HostListNode.h"
#include "host/HostSelection.h"
#include "host/HostView.h"
#include "raster/CartoonShading.h"
#include "raster/MeshRecord.h"
#include "raster/ZBuffer.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

class ScanConversionTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    raster = std::make_unique<ZBuffer>();
    ASSERT_EQ(raster->Init(40, 30), 1);
    raster->Clear();
    scene = std::make_unique<TestScene>(SceneText(
        R"({"type": "polygon", "name": "Mesh", "points": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "polygons": [[0, 1, 2]]})"));
  }
  void TearDown() override {
    for (MeshRecord* r : records) delete r;
    records.clear();
    scene.reset();
    raster.reset();
    HostFixture::TearDown();
  }

  // A record holding the given screen-space triangles directly (x, y, depth per corner),
  // without selections: every triangle is drawn.
  MeshRecord& Projected(const std::vector<DVector>& corners) {
    auto* r = new MeshRecord;
    records.push_back(r);
    r->object = scene->Object("Mesh");
    r->zbuffer = raster.get();
    r->pointCount = static_cast<std::int32_t>(corners.size());
    r->projected = static_cast<DVector*>(HostAlloc(corners.size() * sizeof(DVector)));
    for (std::size_t i = 0; i < corners.size(); ++i) r->projected[i] = corners[i];
    auto& polys = polygonArrays.emplace_back();
    for (std::int32_t i = 0; i + 2 < r->pointCount; i += 3) polys.insert(polys.end(), {i, i + 1, i + 2, i + 2});
    r->polygons = polys.data();
    r->polygonCount = static_cast<std::int32_t>(polys.size() / 4);
    return *r;
  }

  bool Drawn(std::int32_t x, std::int32_t y) const {
    return raster->DepthAt(static_cast<float>(x), static_cast<float>(y)) != ZBuffer::kClearDepth;
  }
  // The nearest depth of each pixel row that holds any.
  std::map<std::int32_t, float> RowDepths() const {
    std::map<std::int32_t, float> rows;
    for (std::int32_t y = 0; y < raster->height; ++y)
      for (std::int32_t x = 0; x < raster->width; ++x)
        if (Drawn(x, y)) {
          const float d = raster->DepthAt(static_cast<float>(x), static_cast<float>(y));
          auto it = rows.find(y);
          if (it == rows.end() || d < it->second) rows[y] = d;
        }
    return rows;
  }

  std::unique_ptr<ZBuffer> raster;
  std::unique_ptr<TestScene> scene;
  std::vector<MeshRecord*> records;
  std::vector<std::vector<std::int32_t>> polygonArrays;
};

TEST_F(ScanConversionTest, RowsAreThePixelCentresFromTheTopCornerDownToTheBottomOne) {
  // A pixel row belongs to a triangle when its centre (the whole y) lies at or below the top
  // corner and above the bottom one. Depth falls with y alone, so the nearest depth of a pixel
  // row also tells where along the triangle its row was taken.
  struct Case {
    const char* name;
    DVector a, b, c;
    std::map<std::int32_t, float> rows;
  } cases[] = {
      {"rows between the corners", DVector(10, 0.2, 10), DVector(16, 2.1, 8), DVector(4, 2.1, 8),
       {{1, 10.0f / (1.0f + 0.8f / 1.9f * 0.25f)}, {2, 10.0f / (1.0f + 1.8f / 1.9f * 0.25f)}}},
      {"horizontal top edge", DVector(2, 1, 5), DVector(8, 1, 5), DVector(5, 3, 5), {{1, 5.0f}, {2, 5.0f}}},
      // On row 1 the top corner is a point: no centre lies inside.
      {"horizontal bottom edge", DVector(5, 1, 5), DVector(2, 3, 5), DVector(8, 3, 5), {{2, 5.0f}}},
      {"all corners on one row", DVector(2, 1, 5), DVector(8, 1, 5), DVector(5, 1, 5), {}},
      {"corners in any order", DVector(8, 3, 5), DVector(5, 1, 5), DVector(2, 3, 5), {{2, 5.0f}}},
      {"narrower than a row", DVector(2, 1.1, 5), DVector(8, 1.1, 5), DVector(5, 1.9, 5), {}},
  };
  for (const Case& c : cases) {
    raster->Clear();
    Projected({c.a, c.b, c.c}).DrawDepthIds();
    const auto rows = RowDepths();
    ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
    for (const auto& [row, depth] : c.rows) {
      ASSERT_TRUE(rows.count(row)) << c.name << ": row " << row;
      EXPECT_FLOAT_EQ(rows.at(row), depth) << c.name << ": row " << row;
    }
  }
}

TEST_F(ScanConversionTest, SpanSamplesThePixelCentresFromItsLeftEndUpToItsRightEnd) {
  struct Case {
    const char* name;
    double x1, x2;
    std::set<std::int32_t> columns;
  } cases[] = {
      {"no centre inside", 3.2, 3.8, {}},
      {"zero width", 3.0, 3.0, {}},
      {"the centres inside", 2.5, 5.2, {3, 4, 5}},
      {"a left end on a centre is in, a right end on one out", 3.0, 5.0, {3, 4}},
      {"ends exchanged", 5.0, 3.0, {3, 4}},
      {"from left of the raster", -0.7, 1.2, {0, 1}},
      {"off the left side", -5.0, -0.2, {}},
      {"off the right side", 39.6, 45.0, {}},
  };
  MeshRecord& m = Projected({});
  for (const Case& c : cases) {
    raster->Clear();
    m.DrawDepthSpan(c.x1, c.x2, 2.0, 5.0, 5.0);
    std::set<std::int32_t> columns;
    for (std::int32_t x = 0; x < raster->width; ++x)
      for (std::int32_t y = 0; y < raster->height; ++y)
        if (Drawn(x, y)) {
          EXPECT_EQ(y, 2) << c.name;
          columns.insert(x);
        }
    EXPECT_EQ(columns, c.columns) << c.name;
  }
}

TEST_F(ScanConversionTest, SpanDepthIsInterpolatedWithPerspective) {
  // The reciprocal of the depth is linear along the span: from 1/4 at x = 10 to 1/8 at x = 14.
  MeshRecord& m = Projected({});
  m.DrawDepthSpan(10.0, 14.0, 2.0, 4.0, 8.0);
  EXPECT_FLOAT_EQ(raster->DepthAt(10, 2), 4.0f);
  EXPECT_FLOAT_EQ(raster->DepthAt(11, 2), 1.0f / (0.25f - 0.25f * 0.125f));
  EXPECT_FLOAT_EQ(raster->DepthAt(12, 2), 16.0f / 3.0f);
  EXPECT_FALSE(Drawn(14, 2));
}

TEST_F(ScanConversionTest, EveryPixelCentreInsideAMeshBelongsToExactlyOneOfItsTriangles) {
  // Each triangle drawn on its own into a clear raster; the pixels it owns are counted. Inside
  // the mesh every pixel centre must be owned once, whatever the triangles' size, outside never.
  struct Case {
    const char* name;
    std::vector<std::array<DVector, 3>> triangles;
    std::function<bool(double, double)> inside, outside;
  };
  auto fan = [](const char* name, double cx, double cy, double radius, int n) {
    Case c{name, {}, {}, {}};
    const double pi = std::acos(-1.0);
    auto rim = [&](int k) {
      return DVector(cx + radius * std::cos(2 * pi * k / n), cy + radius * std::sin(2 * pi * k / n), 5);
    };
    for (int k = 0; k < n; ++k) c.triangles.push_back({DVector(cx, cy, 5), rim(k), rim(k + 1)});
    c.inside = [=](double x, double y) { return std::hypot(x - cx, y - cy) < radius * std::cos(pi / n) - 1e-9; };
    c.outside = [=](double x, double y) { return std::hypot(x - cx, y - cy) > radius + 1e-9; };
    return c;
  };
  Case grid{"squares of 2 pixels, cut along diagonals through pixel centres", {}, {}, {}};
  for (int y = 4; y < 26; y += 2)
    for (int x = 4; x < 36; x += 2) {
      const DVector a(x, y, 5), b(x + 2, y, 5), c(x + 2, y + 2, 5), d(x, y + 2, 5);
      grid.triangles.push_back({a, b, c});
      grid.triangles.push_back({a, c, d});
    }
  grid.inside = [](double x, double y) { return x > 4 && x < 36 && y > 4 && y < 26; };
  grid.outside = [](double x, double y) { return x < 4 || x > 36 || y < 4 || y > 26; };
  const Case cases[] = {
      fan("3000 slivers around a pixel centre", 20, 15, 13, 3000),
      fan("2000 slivers around a point off the grid", 19.37, 14.81, 12.3, 2000),
      fan("a few wide triangles", 19.5, 15, 12, 7),
      grid,
  };
  for (const Case& c : cases) {
    std::vector<int> owners(static_cast<std::size_t>(raster->width * raster->height), 0);
    for (const auto& t : c.triangles) {
      raster->Clear();
      Projected({t[0], t[1], t[2]}).DrawDepthIds();
      for (std::int32_t y = 0; y < raster->height; ++y)
        for (std::int32_t x = 0; x < raster->width; ++x) owners[x + y * raster->width] += Drawn(x, y);
    }
    int wrong = 0;
    for (std::int32_t y = 0; y < raster->height; ++y)
      for (std::int32_t x = 0; x < raster->width; ++x) {
        const int n = owners[x + y * raster->width];
        const bool bad = n > 1 || (c.inside(x, y) && n != 1) || (c.outside(x, y) && n != 0);
        if (bad && ++wrong <= 5) ADD_FAILURE() << c.name << ": pixel " << x << ", " << y << " has " << n << " owners";
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST_F(ScanConversionTest, OnlySamplesInFrontOfTheEyeReachTheRaster) {
  // Depth runs from -5 at y = 2 to 5 at y = 20: zero at y = 11.
  Projected({DVector(20, 2, -5), DVector(38, 20, 5), DVector(2, 20, 5)}).DrawDepthIds();
  for (std::int32_t y = 0; y < raster->height; ++y)
    for (std::int32_t x = 0; x < raster->width; ++x) {
      if (!Drawn(x, y)) continue;
      EXPECT_GT(raster->DepthAt(static_cast<float>(x), static_cast<float>(y)), 0.0f);
      EXPECT_GE(y, 11) << x;
    }
  EXPECT_TRUE(Drawn(20, 15));
}

TEST_F(ScanConversionTest, TrianglesFarOffTheScreenCostNothingAndDrawOnlyTheirPixels) {
  // Corners near the eye plane project to huge coordinates; the walk keeps to the raster.
  Projected({DVector(-1e12, -1e12, 1), DVector(1e12, 5, 1), DVector(5, 1e12, 1)}).DrawDepthIds();
  EXPECT_TRUE(Drawn(5, 5));
  EXPECT_TRUE(Drawn(39, 29));
}

// Real meshes through the camera: the scene's editor camera at (0, 0, -10) looking along +z.
class ColourPassTest : public ScanConversionTest {
 protected:
  MeshRecord& Built(const TestScene& s, const char* name) {
    auto* r = new MeshRecord;
    records.push_back(r);
    HostNodeData* camera = HostView::EditorCamera(HostDocument::ActiveView(s.document()));
    EXPECT_EQ(r->Build(s.Object(name), camera, raster.get(), &lights, nullptr, settings), 1);
    r->ProjectAndCull();
    r->CullBackFaces();
    return *r;
  }
  void SetUp() override {
    ScanConversionTest::SetUp();
    settings.SetDefaults();
    light.position = DVector(0, 0, -10);
    lights.Push(&light);
  }
  IdPair IdOf(const TestScene& s, const char* name) { return HostListNode::UniqueId(s.Object(name)); }
  void ColourPass(MeshRecord& m, std::int32_t style) {
    if (style == kStyleCartoonQuantized) m.DrawShadedQuantized();
    if (style == kStyleCartoonSnappedNormal) m.DrawShadedSnappedNormal();
    if (style == kStyleCartoonTwoTone) m.DrawShadedTwoTone();
  }
  bool IsWhite(std::int32_t x, std::int32_t y) const {
    std::uint16_t r, g, b;
    EXPECT_TRUE(raster->colour->GetPixel(x, y, r, g, b));
    return r == 255 && g == 255 && b == 255;
  }
  std::uint16_t Red(std::int32_t x, std::int32_t y) const {
    std::uint16_t r, g, b;
    EXPECT_TRUE(raster->colour->GetPixel(x, y, r, g, b));
    return r;
  }

  ExportSettings settings;
  LightRecord light;
  Stack<LightRecord*> lights;
};

const std::int32_t kStyles[] = {kStyleCartoonQuantized, kStyleCartoonSnappedNormal, kStyleCartoonTwoTone};

TEST_F(ColourPassTest, RowsStopAboveABottomCornerThatLiesOnAPixelCentre) {
  // Projected (40 x 30, scale 40): A at y 11, depth 10; the bottom at y 20, depth 8, exactly on
  // the centres of pixel row 20, which belongs to whatever lies below. Depth falls towards the
  // bottom, so a row taken at the bottom itself would leave its depth of 8.
  struct Case {
    const char* name;
    const char* points;
  } cases[] = {
      {"a bottom corner", "[0, 1, 0], [2, 0, -1], [0, -1, -2]"},  // the middle corner at y 15
      {"a bottom edge", "[0, 1, 0], [1, -1, -2], [-1, -1, -2]"},
  };
  for (const Case& c : cases) {
    TestScene s(SceneText(R"({"type": "polygon", "name": "Mesh", "points": [)" + std::string(c.points) +
                          R"(], "polygons": [[0, 1, 2]]})"));
    raster->Clear();
    Built(s, "Mesh").DrawDepthIds();
    const auto rows = RowDepths();
    ASSERT_FALSE(rows.empty()) << c.name;
    EXPECT_EQ(rows.begin()->first, 12) << c.name << ": on row 11 the top corner is a point";
    EXPECT_EQ(rows.rbegin()->first, 19) << c.name;
    for (const auto& [row, depth] : rows) EXPECT_GT(depth, 8.0f) << c.name << ": row " << row;
  }
}

TEST_F(ColourPassTest, DepthIsTheSurfacesOwnAtEveryPixel) {
  // A floor below the eye (at (0, 0, -10), looking along +z) that runs from just in front of it
  // far into the distance, in two triangles: the depth the raster keeps at a pixel centre is
  // where the ray through it meets the floor, 2 below the eye.
  TestScene s(SceneText(
      R"({"type": "polygon", "name": "Floor", "points": [[-30, -2, -9], [-30, -2, 300], [30, -2, 300], [30, -2, -9]],
          "polygons": [[0, 1, 2, 3]]})"));
  raster->Clear();
  MeshRecord& m = Built(s, "Floor");
  m.DrawDepthIds();
  int checked = 0;
  for (std::int32_t y = 0; y < raster->height; ++y)
    for (std::int32_t x = 0; x < raster->width; ++x) {
      if (!Drawn(x, y)) continue;
      // Screen row y lies (y - 15) pixels below the centre; the ray falls 1 in (40 / (y - 15)).
      const double exact = 2.0 * m.projectionScale / (y - 15.0);
      EXPECT_NEAR(raster->DepthAt(static_cast<float>(x), static_cast<float>(y)), exact, exact * 1e-5)
          << x << ", " << y;
      ++checked;
    }
  EXPECT_GT(checked, 200);
}

TEST_F(ColourPassTest, EachSampleIsShadedAtTheSurfacePointItShows) {
  // The floor of the depth test, on a raster of 160 x 120, lit by a lamp just above it in the
  // distance: the quantized bands run round the lamp's foot, and each pixel must have the colour
  // of the floor's point that the ray through its centre meets. Pixels whose point lies right at
  // a band's edge may round either way; they are few.
  TestScene s(SceneText(
      R"({"type": "polygon", "name": "Floor", "points": [[-30, -2, -9], [-30, -2, 300], [30, -2, 300], [30, -2, -9]],
          "polygons": [[0, 1, 2, 3]]})"));
  light.position = DVector(1, -1.5, 6);
  ASSERT_EQ(raster->Init(160, 120), 1);
  raster->Clear();
  MeshRecord& m = Built(s, "Floor");
  m.DrawDepthIds();
  m.DrawShadedQuantized();
  const MaterialInfo& material = *m.MaterialForPolygon(0);
  const DVector eye(0, 0, -10), up(0, 1, 0);
  int drawn = 0, wrong = 0;
  for (std::int32_t y = 61; y < raster->height; ++y)
    for (std::int32_t x = 0; x < raster->width; ++x) {
      if (!Drawn(x, y)) continue;
      ++drawn;
      const double depth = 2.0 * m.projectionScale / (y - 60.0);
      const DVector point((x - 80.0) * depth / m.projectionScale, -2.0, depth - 10.0);
      FVector want;
      ShadeQuantized(material, want, point, up, lights, eye);
      std::uint16_t r, g, b;
      ASSERT_TRUE(raster->colour->GetPixel(x, y, r, g, b));
      wrong += r != static_cast<int>(want.x * ZBuffer::kColourScale);
    }
  EXPECT_GT(drawn, 5000);
  EXPECT_LE(wrong, drawn / 200) << "of " << drawn;
}

TEST_F(ColourPassTest, TheNearerOfTwoOverlappingMeshesWinsWhateverTheirOrder) {
  TestScene s(SceneText(
      R"({"type": "polygon", "name": "Near", "points": [[-3, -3, 0], [-3, 3, 0], [3, 3, 0], [3, -3, 0]], "polygons": [[0, 1, 2, 3]],
          "tags": [{"type": "texture", "material": "Red"}]},
         {"type": "polygon", "name": "Far", "points": [[-1, -5, 5], [-1, 5, 5], [8, 5, 5], [8, -5, 5]], "polygons": [[0, 1, 2, 3]],
          "tags": [{"type": "texture", "material": "Blue"}]})",
      R"({"name": "Red", "color": {"color": [1, 0, 0]}}, {"name": "Blue", "color": {"color": [0, 0, 1]}})"));
  for (std::int32_t style : kStyles)
    for (bool nearFirst : {true, false}) {
      raster->Clear();
      MeshRecord& nearMesh = Built(s, "Near");
      MeshRecord& farMesh = Built(s, "Far");
      MeshRecord* order[2] = {&nearMesh, &farMesh};
      if (!nearFirst) std::swap(order[0], order[1]);
      for (MeshRecord* m : order) m->DrawDepthIds();
      for (MeshRecord* m : order) ColourPass(*m, style);
      const std::string name = std::to_string(style) + (nearFirst ? " near first" : " far first");
      // (25, 15) lies on both squares, (10, 15) on the near one only, (35, 15) on the far one only.
      EXPECT_TRUE(raster->IdEquals(25, 15, IdOf(s, "Near"))) << name;
      EXPECT_GT(Red(25, 15), 0) << name;
      EXPECT_TRUE(raster->IdEquals(10, 15, IdOf(s, "Near"))) << name;
      EXPECT_TRUE(raster->IdEquals(35, 15, IdOf(s, "Far"))) << name;
      EXPECT_EQ(Red(35, 15), 0) << name;
    }
}

TEST_F(ColourPassTest, EveryPixelThatReceivedADepthReceivesAColour) {
  // A soup of random triangles crossing one another at every angle and depth; no colour of its
  // material can be white, so a white pixel with a depth lost its colour sample.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> xy(-4.0, 4.0), z(-3.0, 3.0);
  std::string points, polygons;
  for (int i = 0; i < 60; ++i) {
    points += (i ? ", [" : "[") + std::to_string(xy(random)) + ", " + std::to_string(xy(random)) +
              ", " + std::to_string(z(random)) + "]";
    if (i % 3 == 2)
      polygons += (i > 2 ? ", [" : "[") + std::to_string(i - 2) + ", " + std::to_string(i - 1) +
                  ", " + std::to_string(i) + "]";
  }
  // Every triangle also listed the other way round, so that one of the two faces the camera.
  std::string reversed;
  for (int i = 2; i < 60; i += 3)
    reversed += ", [" + std::to_string(i) + ", " + std::to_string(i - 1) + ", " + std::to_string(i - 2) + "]";
  TestScene s(SceneText(R"({"type": "polygon", "name": "Soup", "points": [)" + points +
                            R"(], "polygons": [)" + polygons + reversed +
                            R"(], "tags": [{"type": "texture", "material": "Moss"}, {"type": "phong", "angle": 0}]})",
                        R"({"name": "Moss", "color": {"color": [0.3, 0.6, 0.2]}})"));
  for (std::int32_t style : kStyles) {
    raster->Clear();
    MeshRecord& m = Built(s, "Soup");
    m.DrawDepthIds();
    ColourPass(m, style);
    int drawn = 0;
    for (std::int32_t y = 0; y < raster->height; ++y)
      for (std::int32_t x = 0; x < raster->width; ++x) {
        if (!Drawn(x, y)) continue;
        ++drawn;
        EXPECT_FALSE(IsWhite(x, y)) << style << " at " << x << ", " << y;
      }
    EXPECT_GT(drawn, 200) << style;
  }
}

TEST_F(ColourPassTest, CornerNormalsAreInterpolatedAlongBothEdgesOfEachPart) {
  // One triangle A (10, 2), B (30, 10), C (12, 25) facing the camera, lit from the side: its
  // face is dark, but a second (culled) polygon at C bends C's smooth normal towards the light,
  // so in the two-tone rule the pixels near C are lit and those near A and B dark. The lower
  // part's short edge runs from B to C.
  MeshRecord& m = Projected({DVector(10, 2, 5), DVector(30, 10, 5), DVector(12, 25, 5), DVector(40, 40, 5),
                             DVector(41, 40, 5)});
  polygonArrays.back().insert(polygonArrays.back().end(), {2, 3, 4, 4});
  m.polygons = polygonArrays.back().data();
  m.polygonCount = 2;
  m.points = static_cast<DVector*>(HostAlloc(5 * sizeof(DVector)));
  for (std::int32_t i = 0; i < 5; ++i) m.points[i] = m.projected[i];
  m.faceNormals = static_cast<DVector*>(HostAlloc(2 * sizeof(DVector)));
  m.faceNormals[0] = DVector(0, 0, -1);
  m.faceNormals[1] = DVector(1, 0, 0);
  m.culledPolygons = HostSelection::Alloc();
  ASSERT_TRUE(m.culledPolygons->Select(1));
  m.adjacency = new HostAdjacency;
  ASSERT_TRUE(m.adjacency->Build(5, m.polygons, 2));
  m.hasPhong = 1;
  m.phongCos = -1.0f;
  auto* white = new MaterialInfo;
  white->colour = FVector(1, 1, 1);
  m.materials.Push(white);
  light.position = DVector(10000, 0, 0);
  m.lights = &lights;

  m.DrawDepthIds();
  m.DrawShadedTwoTone();
  EXPECT_EQ(Red(15, 22), 255) << "near C, on the short edge from B";
  EXPECT_EQ(Red(12, 22), 255) << "near C, on the long edge";
  EXPECT_EQ(Red(12, 4), 63) << "near A";
  EXPECT_EQ(Red(27, 10), 63) << "near B";
}

}  // namespace
