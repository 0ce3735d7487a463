// The frustum passes of the driver and of the wire frame make each inside part in place, in the
// stack it goes to, with room made once per object; the driver's makes the copy it clips there
// too. These tests hold them to the plain
// procedure, a copy clipped into a part that is then pushed, on random polygons inside, outside
// and across the view, owned by objects in runs.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

bool SamePoint(const Point4& a, const Point4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool SameVector(const DVector& a, const DVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Every field a copy carries, compared exactly.
void ExpectSamePolygon(const BSPPolygon& got, const BSPPolygon& want, int at) {
  SCOPED_TRACE(at);
  ASSERT_EQ(got.edges.count, want.edges.count);
  for (std::int32_t k = 0; k < got.edges.count; ++k) {
    const BSPEdge &g = got.edges.data[k], &w = want.edges.data[k];
    EXPECT_TRUE(SamePoint(g.from, w.from) && SamePoint(g.to, w.to)) << "edge " << k;
    EXPECT_EQ(g.flags, w.flags) << "edge " << k;
    EXPECT_TRUE(SamePoint(g.beamPlane, w.beamPlane)) << "edge " << k;
  }
  EXPECT_TRUE(SamePoint(got.plane, want.plane));
  EXPECT_TRUE(SamePoint(got.centre, want.centre));
  EXPECT_EQ(got.radius, want.radius);
  EXPECT_EQ(got.owner, want.owner);
  EXPECT_EQ(got.index, want.index);
  EXPECT_EQ(got.source, want.source);
  EXPECT_EQ(got.flipped, want.flipped);
  EXPECT_EQ(got.corners.a, want.corners.a);
  EXPECT_EQ(got.corners.d, want.corners.d);
  EXPECT_TRUE(SameVector(got.bboxMin, want.bboxMin) && SameVector(got.bboxMax, want.bboxMax));
  EXPECT_EQ(got.bboxValid, want.bboxValid);
}

void ExpectSameStack(const Stack<BSPPolygon>& got, const Stack<BSPPolygon>& want) {
  ASSERT_EQ(got.count, want.count);
  for (std::int32_t i = 0; i < got.count; ++i) ExpectSamePolygon(got.data[i], want.data[i], i);
}

// A 100 x 100 view from the origin along +z, and three objects to own the polygons.
class FrustumPassSameness : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    const std::string cube = R"({"type": "cube", "name": ")";
    scene_ = std::make_unique<TestScene>(
        CameraScene(cube + R"(A"}, )" + cube + R"(B"}, )" + cube + R"(C"})"));
    settings_.SetDefaults();
    view_ = std::make_unique<BSPView>(100, 100, &settings_);
    view_->SetCamera(scene_->Object("Cam"));
    for (const char* name : {"A", "B", "C"})
      objects_.push_back(std::make_unique<BSPPolyObj>(scene_->Object(name), settings_));
  }
  void TearDown() override {
    objects_.clear();
    view_.reset();
    scene_.reset();
    HostFixture::TearDown();
  }

  // n triangles and quads around the view at depths 2 to 20, most of them reaching past its
  // sides or behind the camera, owned in runs of up to 40 by the objects (an object may own
  // several runs), a few owned by none.
  Stack<BSPPolygon> RandomPolygons(std::mt19937& random, int n, bool withoutOwners) {
    std::uniform_real_distribution<double> across(-12, 12), depth(-2, 20), size(0.2, 6);
    std::uniform_int_distribution<int> run(1, 40), owner(0, 3), corners(3, 4);
    Stack<BSPPolygon> out;
    BSPPolyObj* current = nullptr;
    int left = 0;
    for (int i = 0; i < n; ++i) {
      if (left-- == 0) {
        const int o = owner(random);
        current = o < 3 || !withoutOwners ? objects_[o % 3].get() : nullptr;
        left = run(random);
      }
      const double x = across(random), y = across(random), z = depth(random), s = size(random);
      std::vector<Point4> loop = {Pt(x, y, z), Pt(x + s, y, z + s / 3), Pt(x + s, y + s, z + s / 2)};
      if (corners(random) == 4) loop.push_back(Pt(x, y + s, z + s / 6));
      BSPPolygon p = PolygonThrough(loop);
      p.owner = current;
      p.index = i;
      p.corners = PolygonCorners{i, i + 1, i + 2, loop.size() == 3 ? i + 2 : i + 3};
      p.colour = RGBA{static_cast<std::uint8_t>(i), 1, 2, 255};
      out.Push(p);
    }
    return out;
  }

  ExportSettings settings_;
  std::unique_ptr<TestScene> scene_;
  std::unique_ptr<BSPView> view_;
  std::vector<std::unique_ptr<BSPPolyObj>> objects_;
};

// The plain clip: at each frustum plane the polygon is classified, and when it lies inside its
// edges lying in the plane take it as beam plane; a polygon across the plane goes on as its
// inside part.
std::int32_t PlainClipToFrustum(const BSPView& view, BSPPolygon& polygon, BSPPolygon& out) {
  constexpr double kEps = 1e-4;
  BSPPolygon part;
  BSPPolygon* at = &polygon;
  for (std::int32_t k = 0; k < view.frustum.count; ++k) {
    const Point4& plane = view.frustum.data[k].plane;
    const std::int8_t side = at->Classify(plane, kEps);
    if (side == -1) {
      at->MarkEdgesOnPlane(plane, -1, kEps);
      continue;
    }
    if (side != 2) return 0;
    BSPPolygon back, front;
    if (at->Split(plane, back, front, view, 1, kEps) != 2) return 0;
    part = back;
    at = &part;
  }
  out = *at;
  return 1;
}

// A point on frustum plane k, moved off it along the normal by up to `off`.
Point4 NearPlane(const Point4& plane, Point4 q, double off) {
  const double n2 = plane.x * plane.x + plane.y * plane.y + plane.z * plane.z;
  const double t = (PlaneValue(plane, q) - off) / n2;
  q.x -= t * plane.x;
  q.y -= t * plane.y;
  q.z -= t * plane.z;
  return q;
}

// Polygons with two or three corners on or near a frustum plane (so that their edges lying in it
// get marked, or only just miss) and the rest anywhere, and the random ones of the other tests:
// the clip, its first-plane answer alone and the polygon's marks are those of the plain clip.
TEST_F(FrustumPassSameness, ClipMatchesClassifyingThenMarkingAtEachPlane) {
  std::mt19937 random(13);
  std::uniform_real_distribution<double> across(-12, 12), depth(0.5, 20), unit(-1, 1);
  std::uniform_int_distribution<int> plane(0, view_->frustum.count - 1), corners(3, 5);
  const double offs[] = {0.0, 1e-5, 9e-5, 1.1e-4, 5e-4, 0.3};
  int marked = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<Point4> loop;
    const int n = corners(random);
    if (round % 4 == 3) {
      for (int k = 0; k < n; ++k) loop.push_back(Pt(across(random), across(random), depth(random)));
    } else if (round % 4 == 2) {
      // A thin quad standing straight out of the plane from an edge lying in it: its bounding
      // sphere is behind the plane by less than eps.
      const Point4& p = view_->frustum.data[plane(random)].plane;
      const DVector n = Normalize(DVector(p.x, p.y, p.z));
      const DVector t = Normalize(Cross(n, DVector(unit(random), unit(random), unit(random))));
      const Point4 at = NearPlane(p, Pt(across(random), across(random), depth(random)),
                                  -offs[round % 3] * (unit(random) + 1.0) / 2.0);
      const double h = 0.5 + 1.5 * (unit(random) + 1.0), d = 4e-3 * (unit(random) + 1.0);
      auto corner = [&](double along, double out) {
        return Pt(at.x + along * t.x - out * n.x, at.y + along * t.y - out * n.y,
                  at.z + along * t.z - out * n.z);
      };
      loop = {corner(d, 0), corner(-d, 0), corner(-d, h), corner(d, h)};
    } else {
      const Point4& p = view_->frustum.data[plane(random)].plane;
      const double off = offs[round % 6] * (unit(random) < 0 ? -1 : 1);
      const int onPlane = 2 + round % 2;
      for (int k = 0; k < n; ++k) {
        const Point4 q = Pt(across(random), across(random), depth(random));
        loop.push_back(k < onPlane ? NearPlane(p, q, off * unit(random)) : q);
      }
    }
    BSPPolygon polygon = PolygonThrough(loop);
    polygon.index = round;
    BSPPolygon plain(polygon), clipped(polygon), reaching(polygon), plainPart, part;
    SCOPED_TRACE(round);
    const std::int32_t plainAnswer = PlainClipToFrustum(*view_, plain, plainPart);
    ASSERT_EQ(view_->ClipToFrustum(clipped, part, 0), plainAnswer);
    ASSERT_EQ(view_->ReachesIntoFrustum(reaching), plainAnswer);
    ExpectSamePolygon(clipped, plain, round);
    ExpectSamePolygon(reaching, plain, round);
    if (plainAnswer) ExpectSamePolygon(part, plainPart, round);
    for (std::int32_t k = 0; k < plain.edges.count; ++k)
      marked += !SamePoint(plain.edges.data[k].beamPlane, ZeroPlane());
  }
  EXPECT_GT(marked, 500);  // edges in the planes were marked
}

TEST_F(FrustumPassSameness, ClipListedMatchesPushingCopiesThenPoppingThem) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    Stack<BSPPolygon> polygons = RandomPolygons(random, 1 + round * 13, false);
    Stack<BSPPolygon*> listed;
    for (std::int32_t i = 0; i < polygons.count; ++i) listed.Push(&polygons.data[i]);
    // Earlier objects' parts are already there.
    const BSPPolygon earlier = PolygonThrough({Pt(0, 0, 5), Pt(1, 0, 5), Pt(0, 1, 5)});
    Stack<BSPPolygon> plainBuilt, plainClipped, clipped;
    plainClipped.Push(earlier);
    clipped.Push(earlier);
    for (std::int32_t i = 0; i < listed.count; ++i) {
      BSPPolygon copy(*listed.data[i]);
      copy.source = listed.data[i];
      plainBuilt.Push(copy);
    }
    while (plainBuilt.count > 0) {
      BSPPolygon polygon = plainBuilt.Pop();
      BSPPolygon part;
      if (view_->ClipToFrustum(polygon, part, 0)) plainClipped.Push(part);
    }
    const Stack<BSPPolygon> before(polygons);
    view_->ClipListed(listed, clipped);
    ExpectSameStack(clipped, plainClipped);
    ExpectSameStack(polygons, before);  // the listed polygons are only read
  }
}

TEST_F(FrustumPassSameness, ClipAllMatchesClippingCopiesIntoEachOwner) {
  std::mt19937 random(12);
  for (int round = 0; round < 20; ++round) {
    Stack<BSPPolygon> polygons = RandomPolygons(random, 1 + round * 17, true);
    std::vector<Stack<BSPPolygon>> plain(objects_.size());
    for (std::int32_t i = 0; i < polygons.count; ++i) {
      BSPPolygon copy(polygons.data[i]);
      BSPPolygon part;
      if (!view_->ClipToFrustum(copy, part, 0) || !copy.owner) continue;
      for (std::size_t o = 0; o < objects_.size(); ++o)
        if (copy.owner == objects_[o].get()) plain[o].Push(part);
    }
    for (auto& object : objects_) object->visible.Clear();
    view_->ClipAll(polygons);
    EXPECT_EQ(polygons.count, 0);
    for (std::size_t o = 0; o < objects_.size(); ++o) {
      SCOPED_TRACE(o);
      ExpectSameStack(objects_[o]->visible, plain[o]);
    }
  }
}

}  // namespace
