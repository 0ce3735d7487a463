// The colour passes keep the samples that lie on the front surface and shade them a batch at a
// time, the quantized rule light by light over the whole batch. These tests hold the batch to the
// rule written plainly for one sample, and the passes to the plain procedure, every sample shaded
// on its own and plotted at once, on random triangles that overlap, tie in depth and reach past
// the raster's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bsp/MaterialInfo.h"
#include "export/LightRecord.h"
#include "host/HostAdjacency.h"
#include "host/HostGeneral.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "plugin/ExportSettings.h"
#include "raster/CartoonShading.h"
#include "raster/MeshRecord.h"
#include "raster/ObjectBox.h"
#include "raster/ZBuffer.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

bool SameBits(const FVector& a, const FVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

DVector RandomUnit(std::mt19937& random) {
  std::normal_distribution<double> g;
  return Normalize(DVector(g(random), g(random), g(random)));
}

// A random shading record: specular or not (with a width now and then below the smallest one),
// luminous or not, with its own highlight colour or the light's.
void Randomize(MaterialInfo& m, std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  m.colour = FVector(unit(random), unit(random), unit(random));
  m.luminanceOn = random() % 2;
  m.luminance = m.luminanceOn ? FVector(0.3f * unit(random), 0.3f * unit(random), 0.0f) : FVector();
  m.specularOn = random() % 3 != 0;
  const float widths[] = {0.0f, 1e-6f, 0.05f, 0.3f, 0.5f, 2.0f};
  m.specularWidth = widths[random() % 6];
  m.specularStrength = unit(random);
  m.specularColorOn = random() % 2;
  m.specularColor = FVector(unit(random), unit(random), unit(random));
}

// The quantized rule written plainly for one sample, light after light: the independent answer
// the batch is held to.
void PlainHighlight(const MaterialInfo& material, FVector& c, const DVector& p, const DVector& n,
                    const LightRecord& light, const DVector& eye) {
  const DVector l = Normalize(Minus(light.position, p));
  const DVector e = Normalize(Minus(eye, p));
  const DVector h = Normalize(DVector((l.x + e.x) * 0.5, (l.y + e.y) * 0.5, (l.z + e.z) * 0.5));
  const float s = static_cast<float>(Dot(n, h));
  const float exponent = material.specularWidth >= 1e-5f ? 1.0f / material.specularWidth : 10000.0f;
  const float q = static_cast<float>(std::pow(static_cast<double>(s), static_cast<double>(exponent)));
  if (!(q > 0.8f)) return;
  const FVector target = material.specularColorOn ? material.specularColor : light.Colour();
  const float k = material.specularStrength;
  c = FVector(c.x + k * (target.x - c.x), c.y + k * (target.y - c.y), c.z + k * (target.z - c.z));
}

FVector PlainQuantized(const MaterialInfo& material, const DVector& p, const DVector& n,
                       const Stack<LightRecord*>& lights, const DVector& eye) {
  FVector sum;
  float strongest = -1.0f;
  HSV hue;
  for (std::int32_t i = 0; i < lights.count; ++i) {
    const LightRecord* light = lights.data[i];
    if (!light) continue;
    float d = static_cast<float>(Dot(n, Normalize(Minus(light->position, p))));
    if (!(d > 0.0f)) d = 0.0f;
    const FVector lc = light->Colour();
    const FVector contribution(lc.x * d, lc.y * d, lc.z * d);
    const HSV c = RgbToHsv(contribution);
    if (c.v > strongest) {
      strongest = c.v;
      hue.h = c.h;
      hue.s = c.s;
    }
    sum = FVector(sum.x + contribution.x, sum.y + contribution.y, sum.z + contribution.z);
  }
  hue.v = std::ceil(4.0f * RgbToHsv(sum).v) / 4.0f;
  const FVector rgb = HsvToRgb(hue);
  FVector c(rgb.x * material.colour.x, rgb.y * material.colour.y, rgb.z * material.colour.z);
  if (material.specularOn)
    for (std::int32_t i = 0; i < lights.count; ++i)
      if (lights.data[i]) PlainHighlight(material, c, p, n, *lights.data[i], eye);
  auto clamp = [](float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); };
  return FVector(clamp(c.x + material.luminance.x), clamp(c.y + material.luminance.y),
                 clamp(c.z + material.luminance.z));
}

class ColourPassSameness : public HostFixture {
 protected:
  void TearDown() override {
    for (MaterialInfo* m : materials_) MaterialInfo::Release(m);
    materials_.clear();
    HostFixture::TearDown();
  }
  MaterialInfo* NewMaterial(std::mt19937& random) {
    auto* m = new MaterialInfo;
    Randomize(*m, random);
    materials_.push_back(m);
    return m;
  }

 private:
  std::vector<MaterialInfo*> materials_;
};

TEST_F(ColourPassSameness, BatchQuantizedRuleGivesEachSampleItsOwnColour) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0);
  std::uniform_real_distribution<float> unit(0.0f, 2.0f);
  for (int round = 0; round < 400; ++round) {
    const MaterialInfo& material = *NewMaterial(random);
    // From no light at all to three, a missing entry among them now and then.
    std::vector<LightRecord> records(random() % 4);
    Stack<LightRecord*> lights;
    for (LightRecord& l : records) {
      l.position = DVector(coordinate(random), coordinate(random), coordinate(random));
      l.colour = FVector(unit(random), unit(random), unit(random));
      lights.Push(&l);
      if (random() % 8 == 0) lights.Push(nullptr);
    }
    const DVector eye(coordinate(random), coordinate(random), coordinate(random));
    const int count = 1 + static_cast<int>(random() % kShadeBatch);
    DVector p[kShadeBatch], n[kShadeBatch];
    for (int i = 0; i < count; ++i) {
      p[i] = DVector(coordinate(random), coordinate(random), coordinate(random));
      // Unit normals, a zero one, and normals towards the eye, where highlights are.
      switch (random() % 4) {
        case 0: n[i] = DVector(); break;
        case 1: n[i] = Normalize(DVector(eye.x - p[i].x, eye.y - p[i].y, eye.z - p[i].z)); break;
        default: n[i] = RandomUnit(random); break;
      }
    }
    FVector batch[kShadeBatch];
    ShadeQuantizedBatch(material, count, p, n, lights, eye, batch);
    for (int i = 0; i < count; ++i) {
      const FVector want = PlainQuantized(material, p[i], n[i], lights, eye);
      ASSERT_TRUE(SameBits(batch[i], want))
          << "round " << round << " sample " << i << ": " << batch[i].x << " " << batch[i].y
          << " " << batch[i].z << " want " << want.x << " " << want.y << " " << want.z;
    }
  }
}

// Three meshes of random triangles over one small raster, drawn into two rasters: by the colour
// passes, and by the plain procedure below. Both must end with the same colours and identities.
class ColourPassAgainstPlain : public ColourPassSameness {
 protected:
  static constexpr std::int32_t kWidth = 37, kHeight = 23;
  static constexpr int kMeshes = 3;

  void SetUp() override {
    ColourPassSameness::SetUp();
    scene_ = std::make_unique<TestScene>(SceneText(
        R"({"type": "polygon", "name": "M0", "points": [[0, 0, 0]], "polygons": []},
           {"type": "polygon", "name": "M1", "points": [[0, 0, 0]], "polygons": []},
           {"type": "polygon", "name": "M2", "points": [[0, 0, 0]], "polygons": []},
           {"type": "null", "name": "Eye", "position": [15, -40, -60]})"));
    for (auto& z : rasters_) {
      z = std::make_unique<ZBuffer>();
      ASSERT_EQ(z->Init(kWidth, kHeight), 1);
    }
  }
  void TearDown() override {
    for (MeshRecord* r : records_) delete r;
    records_.clear();
    scene_.reset();
    for (auto& z : rasters_) z.reset();
    ColourPassSameness::TearDown();
  }

  // A mesh of random triangles over shared points, so that smooth corner normals vary, with one
  // material of its own. Its first two triangles lie at the very corners of the mesh before's,
  // so that their samples tie in depth with them.
  MeshRecord& RandomMesh(int index, std::mt19937& random, const MeshRecord* before) {
    std::uniform_real_distribution<double> sx(-1.4, kWidth + 1.5), sy(-1.4, kHeight + 1.5),
        depth(0.5, 9.0), world(-10.0, 10.0);
    auto* r = new MeshRecord;
    records_.push_back(r);
    r->object = scene_->Object(("M" + std::to_string(index)).c_str());
    r->camera = scene_->Object("Eye");
    r->pointCount = 14;
    const std::int32_t triangles = 10;
    r->projected = static_cast<DVector*>(HostAlloc(r->pointCount * sizeof(DVector)));
    r->points = static_cast<DVector*>(HostAlloc(r->pointCount * sizeof(DVector)));
    r->faceNormals = static_cast<DVector*>(HostAlloc(triangles * sizeof(DVector)));
    for (std::int32_t i = 0; i < r->pointCount; ++i) {
      // In front of the eye and near the raster, where triangles are drawn as they are: the
      // points here have nothing to do with the screen corners, and a triangle reaching behind
      // the eye is clipped from its points.
      r->projected[i] = DVector(sx(random), sy(random), depth(random));
      r->points[i] = DVector(world(random), world(random), world(random));
    }
    if (before)
      for (std::int32_t i = 0; i < 6; ++i) r->projected[i] = before->projected[i];
    // Two triangles square to the view: the samples that share a pixel tie in depth.
    for (std::int32_t i = 6; i < 12; ++i) r->projected[i].z = 5.0;
    auto& polys = polygonArrays_.emplace_back();
    for (std::int32_t t = 0; t < triangles; ++t) {
      std::int32_t a = random() % r->pointCount, b, c;
      do b = random() % r->pointCount; while (b == a);
      do c = random() % r->pointCount; while (c == a || c == b);
      if (t < 4) std::tie(a, b, c) = std::make_tuple(3 * t, 3 * t + 1, 3 * t + 2);
      polys.insert(polys.end(), {a, b, c, c});
      r->faceNormals[t] = RandomUnit(random);
    }
    r->polygons = polys.data();
    r->polygonCount = triangles;
    r->adjacency = new HostAdjacency;
    EXPECT_TRUE(r->adjacency->Build(r->pointCount, r->polygons, r->polygonCount));
    r->hasPhong = 1;
    r->phongCos = random() % 2 ? -1.0f : 0.3f;
    auto* m = new MaterialInfo;
    Randomize(*m, random);
    r->materials.Push(m);
    r->lights = &lights_;
    return *r;
  }

  void RandomLights(std::mt19937& random) {
    std::uniform_real_distribution<double> coordinate(-30.0, 30.0);
    std::uniform_real_distribution<float> unit(0.2f, 1.2f);
    lightRecords_.assign(1 + random() % 3, LightRecord());
    lights_.Clear();
    for (LightRecord& l : lightRecords_) {
      l.position = DVector(coordinate(random), coordinate(random), coordinate(random));
      l.colour = FVector(unit(random), unit(random), unit(random));
      lights_.Push(&l);
    }
  }

  static void ColourPass(MeshRecord& m, std::int32_t style) {
    if (style == kStyleCartoonQuantized) m.DrawShadedQuantized();
    if (style == kStyleCartoonSnappedNormal) m.DrawShadedSnappedNormal();
    if (style == kStyleCartoonTwoTone) m.DrawShadedTwoTone();
  }

  // The colour pass as the rule reads: every pixel centre of every triangle, row by row, each
  // shaded by the one-sample rule and plotted at once.
  static void PlainColourPass(const MeshRecord& m, std::int32_t style, ZBuffer& z) {
    struct Corner {
      DVector s, p, n;
    };
    const DVector centre = m.Centre();
    const LightRecord* light = m.NearestLight(centre);
    const bool lightInside = light && LiesInsideObjectBox(m, light->position);
    float e[12];
    (void)HostObject::GlobalMatrix(m.camera, e);
    const DVector eye(e[0], e[1], e[2]);
    const IdPair id = HostListNode::UniqueId(m.object);
    auto lerp = [](const DVector& a, const DVector& b, double t) {
      return DVector(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    };
    for (std::int32_t i = 0; i < m.polygonCount; ++i) {
      const MaterialInfo& material = *m.MaterialForPolygon(i);
      const std::int32_t* poly = m.polygons + 4 * i;
      Corner c[3];
      m.VertexNormals(i, c[0].n, c[1].n, c[2].n);
      for (int k = 0; k < 3; ++k) {
        c[k].s = m.projected[poly[k]];
        c[k].p = m.objectMatrix.ApplyToPoint(m.points[poly[k]]);
      }
      if (c[1].s.y < c[0].s.y) std::swap(c[0], c[1]);
      if (c[2].s.y < c[1].s.y) std::swap(c[1], c[2]);
      if (c[1].s.y < c[0].s.y) std::swap(c[0], c[1]);
      const Corner &A = c[0], &B = c[1], &C = c[2];
      // Ends as x, reciprocal depth, position and normal.
      auto span = [&](double x1, double x2, double y, double r1, double r2, DVector p1, DVector p2,
                      DVector n1, DVector n2) {
        if (x2 < x1) {
          std::swap(x1, x2);
          std::swap(r1, r2);
          std::swap(p1, p2);
          std::swap(n1, n2);
        }
        const double w = x2 - x1 == 0.0 ? 1.0 : x2 - x1;
        const auto row = static_cast<std::int32_t>(y);
        for (double x = std::max(std::ceil(x1), 0.0); x < x2 && x < kWidth; x += 1.0) {
          const double t = (x - x1) / w, r = r1 + t * (r2 - r1), weight = t * r2 / r;
          const DVector p = lerp(p1, p2, weight), n = Normalize(lerp(n1, n2, weight));
          FVector colour;
          if (style == kStyleCartoonQuantized) ShadeQuantized(material, colour, p, n, *m.lights, eye);
          // A light inside the object's box is seen from each sample.
          const DVector& from = lightInside ? p : centre;
          if (style == kStyleCartoonSnappedNormal)
            ShadeSnappedNormal(material, colour, p, n, *light, eye, from);
          if (style == kStyleCartoonTwoTone) ShadeTwoTone(material, colour, p, n, *light, eye, from);
          z.PlotColour(static_cast<std::int32_t>(x), row, static_cast<float>(1.0 / r), colour, id);
        }
      };
      // Where the edge from top to bottom crosses row y: x, reciprocal depth, and the weight of
      // the bottom corner.
      auto cross = [](const DVector& top, const DVector& bottom, double y, double& x, double& r, double& t) {
        const double s = (y - top.y) / (bottom.y - top.y);
        x = (y - top.y) * (bottom.x - top.x) / (bottom.y - top.y) + top.x;
        r = 1.0 / top.z + s * (1.0 / bottom.z - 1.0 / top.z);
        t = s * (1.0 / bottom.z) / r;
      };
      auto part = [&](const Corner& s0, const Corner& s1, bool upper) {
        for (double y = std::max(std::ceil(s0.s.y), 0.0); y < s1.s.y && y < kHeight; y += 1.0) {
          double xL, rL, tL, xS, rS, tS;
          cross(A.s, C.s, y, xL, rL, tL);
          cross(s0.s, s1.s, y, xS, rS, tS);
          const DVector pL = lerp(A.p, C.p, tL), nL = Normalize(lerp(A.n, C.n, tL));
          const DVector pS = upper ? lerp(A.p, B.p, tS) : lerp(B.p, C.p, tS);
          const DVector nS = Normalize(upper ? lerp(A.n, B.n, tS) : lerp(B.n, C.n, tS));
          span(xL, xS, y, rL, rS, pL, pS, nL, nS);
        }
      };
      part(A, B, true);
      part(B, C, false);
    }
  }

  void ExpectSameRasters(const std::string& name) const {
    const ZBuffer &got = *rasters_[0], &want = *rasters_[1];
    int coloured = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        std::uint16_t g[3], w[3];
        ASSERT_TRUE(got.colour->GetPixel(x, y, g[0], g[1], g[2]));
        ASSERT_TRUE(want.colour->GetPixel(x, y, w[0], w[1], w[2]));
        const std::int32_t i = x + y * kWidth;
        ASSERT_TRUE(g[0] == w[0] && g[1] == w[1] && g[2] == w[2])
            << name << " colour at " << x << ", " << y << ": " << g[0] << " " << g[1] << " " << g[2]
            << " want " << w[0] << " " << w[1] << " " << w[2];
        // Each raster has a background identity of its own.
        const bool gotBackground = IdPair::Equals(got.ids[i], got.background);
        const bool wantBackground = IdPair::Equals(want.ids[i], want.background);
        ASSERT_EQ(gotBackground, wantBackground) << name << " identity at " << x << ", " << y;
        if (!gotBackground) {
          ASSERT_TRUE(IdPair::Equals(got.ids[i], want.ids[i]))
              << name << " identity at " << x << ", " << y;
        }
        if (got.depth[i] != ZBuffer::kClearDepth) ++coloured;
      }
    EXPECT_GT(coloured, kWidth * kHeight / 4) << name;
  }

  std::unique_ptr<TestScene> scene_;
  std::unique_ptr<ZBuffer> rasters_[2];
  std::vector<MeshRecord*> records_;
  std::vector<std::vector<std::int32_t>> polygonArrays_;
  std::vector<LightRecord> lightRecords_;
  Stack<LightRecord*> lights_;
};

TEST_F(ColourPassAgainstPlain, EveryStyleColoursTheRasterAsThePlainProcedure) {
  const std::int32_t styles[] = {kStyleCartoonQuantized, kStyleCartoonSnappedNormal,
                                 kStyleCartoonTwoTone};
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    RandomLights(random);
    MeshRecord* meshes[kMeshes];
    for (int k = 0; k < kMeshes; ++k) meshes[k] = &RandomMesh(k, random, k ? meshes[k - 1] : nullptr);
    for (std::int32_t style : styles) {
      for (int r = 0; r < 2; ++r) {
        ZBuffer& z = *rasters_[r];
        z.Clear();
        for (MeshRecord* m : meshes) {
          m->zbuffer = &z;
          m->DrawDepthIds();
        }
        for (MeshRecord* m : meshes) {
          if (r == 0) ColourPass(*m, style);
          else PlainColourPass(*m, style, z);
        }
      }
      ExpectSameRasters("round " + std::to_string(round) + " style " + std::to_string(style));
      if (HasFatalFailure()) return;
    }
    for (MeshRecord* m : records_) delete m;
    records_.clear();
    polygonArrays_.clear();
  }
}

}  // namespace
