#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/PointWelding.h"
#include "export/OutOfMemory.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

std::string Points(const std::vector<DVector>& points) {
  std::string s = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    char text[128];
    std::snprintf(text, sizeof text, "%s[%.9g, %.9g, %.9g]", i ? ", " : "", points[i].x,
                  points[i].y, points[i].z);
    s += text;
  }
  return s + "]";
}

// Objects "O0", "O1", ... holding only the given points (as the host keeps them: floats).
class PointWeldingTest : public HostFixture {
 protected:
  void Make(const std::vector<std::vector<DVector>>& objects) {
    std::string text;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      text += (i ? ", " : "") + std::string(R"({"type": "polygon", "name": "O)") +
              std::to_string(i) + R"(", "points": )" + Points(objects[i]) + R"(, "polygons": []})";
    }
    scene_ = std::make_unique<TestScene>(CameraScene(text));
    ExportSettings settings;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      list_.Push(new BSPPolyObj(scene_->Object("O" + std::to_string(i)), settings));
    }
  }
  void TearDown() override {
    for (int i = 0; i < list_.count; ++i) delete list_.data[i];
    list_.Clear();
    scene_.reset();
    HostFixture::TearDown();
  }
  const Point4& At(int object, int point) { return list_.data[object]->points.data[point]; }
  std::unique_ptr<TestScene> scene_;
  BSPObjectList list_;
};

double F(double v) { return static_cast<float>(v); }

// A point of each of two objects; a far corner each makes their boxes overlap.
struct PairCase {
  const char* name;
  DVector a, b;
  bool welded;
};

class WeldPairTest : public PointWeldingTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(WeldPairTest, WeldsOnlyCloserThanTheLimitWithinTheKeyWindow) {
  const PairCase& c = GetParam();
  Make({{c.a, DVector(5, 5, 5)}, {c.b, DVector(5, 5, 5.5)}});
  WeldObjects(list_, nullptr);
  const Point4 p = At(0, 0), q = At(1, 0);
  if (c.welded) {
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    EXPECT_EQ(p.z, q.z);
    EXPECT_EQ(p.x, (F(c.a.x) + F(c.b.x)) / 2);
  } else {
    EXPECT_EQ(p.x, F(c.a.x));
    EXPECT_EQ(q.x, F(c.b.x));
    EXPECT_EQ(q.z, F(c.b.z));
  }
  EXPECT_EQ(p.w, 1);
  EXPECT_EQ(list_.data[0]->weldIndex.count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeldPairTest,
    ::testing::Values(
        PairCase{"Apart0029", DVector(1, 1, 1), DVector(1.0029, 1, 1), true},
        PairCase{"Apart0030", DVector(1, 1, 1), DVector(1.003, 1, 1), false},
        // 0.00173 apart, but the coordinate sums differ by a little over 0.003.
        PairCase{"SumsOutsideTheWindow", DVector(0, 0, 0), DVector(0.001, 0.001, 0.001), false},
        PairCase{"SumsFarApartAtLessThanTheLimit", DVector(0, 0, 0),
                 DVector(0.0017, 0.0017, 0.0017), false},
        PairCase{"SameSumDifferentPlace", DVector(1, 1, 1), DVector(1.002, 0.998, 1), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Exactly at either limit, with world coordinates set directly (the host's floats cannot hold
// them): a distance of exactly 0.003 within the window, and a key difference of exactly 0.003 at
// a shorter distance.
TEST_F(PointWeldingTest, BothLimitsAreStrict) {
  struct Case {
    double x, y;
  } cases[] = {{0.0018, -0.0024000000000000002}, {0.002, 0.001}};
  ASSERT_EQ(0.0018 * 0.0018 + cases[0].y * cases[0].y, kWeldDistance * kWeldDistance);
  ASSERT_EQ(cases[1].x + cases[1].y + 0.0, kWeldDistance);
  for (const Case& c : cases) {
    Make({{DVector(0, 0, 0), DVector(5, 5, 5)}, {DVector(0, 0, 0), DVector(5, 5, 5.5)}});
    list_.data[1]->points.data[0] = Point4::Make(c.x, c.y, 0, 1);
    WeldObjects(list_, nullptr);
    EXPECT_EQ(At(0, 0).x, 0) << c.x;
    EXPECT_EQ(At(1, 0).x, c.x);
    for (int i = 0; i < list_.count; ++i) delete list_.data[i];
    list_.Clear();
  }
}

TEST_F(PointWeldingTest, BoxesThatOnlyTouchAreCompared) {
  // Box x 0..1 meets box x 1..2 in the plane x = 1, where the two points lie 0.001 apart.
  Make({{DVector(0, 0, 0), DVector(1, 0.5, 0.5)}, {DVector(1, 0.5, 0.499), DVector(2, 1, 1)}});
  ASSERT_EQ(list_.data[0]->BoxesOverlap(*list_.data[1]), 1);
  WeldObjects(list_, nullptr);
  EXPECT_EQ(At(0, 1).z, At(1, 0).z);
}

TEST_F(PointWeldingTest, BoxOverlapOnEveryAxis) {
  Make({{DVector(0, 0, 0), DVector(1, 1, 1)}, {DVector(1, 1, 1), DVector(2, 2, 2)},
        {DVector(1.5, 0, 0), DVector(2, 1, 1)}, {DVector(0, 0, 1.25), DVector(1, 1, 2)}, {}});
  EXPECT_EQ(list_.data[0]->BoxesOverlap(*list_.data[1]), 1);  // a corner
  EXPECT_EQ(list_.data[1]->BoxesOverlap(*list_.data[0]), 1);
  EXPECT_EQ(list_.data[0]->BoxesOverlap(*list_.data[2]), 0);  // apart in x
  EXPECT_EQ(list_.data[0]->BoxesOverlap(*list_.data[3]), 0);  // apart in z
  EXPECT_EQ(list_.data[0]->BoxesOverlap(*list_.data[4]), 0);  // no points
  EXPECT_EQ(list_.data[4]->BoxesOverlap(*list_.data[0]), 0);
  WeldObjects(list_, nullptr);  // the empty object takes part in nothing
}

TEST_F(PointWeldingTest, PointsOfOneObjectStayApart) {
  Make({{DVector(0, 0, 0), DVector(0.001, 0, 0)}});
  WeldObjects(list_, nullptr);
  EXPECT_EQ(At(0, 0).x, 0);
  EXPECT_EQ(At(0, 1).x, F(0.001));
}

TEST_F(PointWeldingTest, PointWithinReachOfTwoMovesTwiceLowerKeyFirst) {
  Make({{DVector(0, 0, 0)}, {DVector(0.002, 0, 0), DVector(-0.001, 0, 0)}});
  WeldObjects(list_, nullptr);
  const double first = (0.0 + F(-0.001)) / 2;  // with the lower key
  const double second = (F(0.002) + first) / 2;
  EXPECT_EQ(At(1, 1).x, first);
  EXPECT_EQ(At(1, 0).x, second);
  EXPECT_EQ(At(0, 0).x, second);
}

TEST_F(PointWeldingTest, SharedFacesOfSeparateObjectsCloseUp) {
  std::vector<DVector> left, right;
  for (int y = 0; y <= 3; ++y) {
    for (int z = 0; z <= 3; ++z) {
      left.push_back(DVector(1, y, z));
      right.push_back(DVector(1, 3 - y + 0.001, z));  // the other way round, 0.001 off
    }
  }
  left.push_back(DVector(0, 0, 0));
  right.push_back(DVector(2, 3, 3));
  Make({left, right});
  WeldObjects(list_, nullptr);
  for (int i = 0; i < 16; ++i) {
    const Point4& p = At(0, i);
    const int y = i / 4, z = i % 4;
    const Point4& q = At(1, (3 - y) * 4 + z);
    EXPECT_EQ(p.y, q.y) << i;
    EXPECT_EQ(p.y, (y + F(y + 0.001)) / 2) << i;
  }
}

// Welding written the plain way, as a yardstick: every object's index made up front, then every
// pair of overlapping boxes swept in order, each point of the first against the points of the
// second whose keys lie within the window.
void PlainWeld(BSPObjectList& objects) {
  for (int i = 0; i < objects.count; ++i) objects.data[i]->BuildWeldIndex();
  for (int i = 0; i < objects.count; ++i) {
    for (int j = i + 1; j < objects.count; ++j) {
      if (!objects.data[i]->BoxesOverlap(*objects.data[j])) continue;
      const Stack<WeldIndexEntry>& a = objects.data[i]->weldIndex;
      const Stack<WeldIndexEntry>& b = objects.data[j]->weldIndex;
      int l = 0;
      for (int k = 0; k < a.count && l < b.count; ++k) {
        while (l < b.count && b.data[l].key + kWeldDistance < a.data[k].key) ++l;
        for (int m = l; m < b.count && std::fabs(a.data[k].key - b.data[m].key) < kWeldDistance; ++m) {
          Point4& p = *a.data[k].point;
          Point4& q = *b.data[m].point;
          const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
          if (dx * dx + dy * dy + dz * dz >= kWeldDistance * kWeldDistance) continue;
          p.x = q.x = (q.x + p.x) / 2.0;
          p.y = q.y = (q.y + p.y) / 2.0;
          p.z = q.z = (q.z + p.z) / 2.0;
        }
      }
    }
  }
  for (int i = 0; i < objects.count; ++i) objects.data[i]->FreeWeldIndex();
}

// Objects whose points crowd shared sites, some boxes meeting several others, some none, so that
// points move more than once and in an order that depends on the keys each object was indexed
// by. The objects come twice in one scene: the first set is welded, the second the plain way.
TEST_F(PointWeldingTest, GivesThePointsOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::vector<DVector> sites;
    for (int k = 0; k < 60; ++k)
      sites.push_back(DVector(random() % 4, random() % 4, random() % 4 + 0.001 * (random() % 3)));
    std::vector<std::vector<DVector>> objects;
    for (int o = 0; o < 6; ++o) {
      std::vector<DVector> points;
      const double shift = o == 5 ? 100.0 : o == 4 ? 3.0 : 0.0;  // one alone, one at the edge
      for (int k = 0; k < 40; ++k) {
        const DVector& s = sites[random() % sites.size()];
        points.push_back(DVector(s.x + shift + jitter(random), s.y + jitter(random), s.z + jitter(random)));
      }
      objects.push_back(points);
    }
    const int n = static_cast<int>(objects.size());
    for (int o = 0; o < n; ++o) objects.push_back(objects[o]);
    list_.Clear();
    Make(objects);
    BSPObjectList welded, plain;
    for (int o = 0; o < n; ++o) {
      welded.Push(list_.data[o]);
      plain.Push(list_.data[n + o]);
    }
    WeldObjects(welded, nullptr);
    PlainWeld(plain);
    int moved = 0;
    for (int o = 0; o < n; ++o) {
      for (int k = 0; k < welded.data[o]->points.count; ++k) {
        const Point4& p = welded.data[o]->points.data[k];
        const Point4& q = plain.data[o]->points.data[k];
        EXPECT_EQ(p.x, q.x) << o << " " << k;
        EXPECT_EQ(p.y, q.y) << o << " " << k;
        EXPECT_EQ(p.z, q.z) << o << " " << k;
        moved += p.x != static_cast<float>(objects[o][k].x) ? 1 : 0;
      }
    }
    EXPECT_GT(moved, 50);
    for (int i = 0; i < list_.count; ++i) delete list_.data[i];
    list_.Clear();
    scene_.reset();
  }
}

TEST_F(PointWeldingTest, WithoutASelectionNothingIsWelded) {
  Make({{DVector(1, 1, 1)}, {DVector(1.001, 1, 1)}});
  const std::int64_t live = hostapp::LiveAllocations();
  hostapp::FailAllocationNumber(1);
  WeldObjects(list_, nullptr);
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(Console(), std::vector<std::string>{"NO MEMORY: BSPRenderer 261"});
  EXPECT_EQ(At(1, 0).x, F(1.001));
  EXPECT_EQ(hostapp::LiveAllocations(), live);
}

TEST_F(PointWeldingTest, EveryFailedAllocationLeavesNothingBehind) {
  Make({{DVector(1, 1, 1), DVector(2, 2, 2)}, {DVector(1.001, 1, 1), DVector(2, 2, 2.001)}});
  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    WeldObjects(list_, nullptr);
    step.Disarm();
    EXPECT_EQ(list_.data[0]->weldIndex.count, 0);
  });
}

}  // namespace
