#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <new>
#include <random>
#include <vector>

#include "export/OutOfMemory.h"
#include "export/Progress.h"
#include "export/ConvThread.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/bsp/BeamTreeFixture.h"

// Whole frames through both passes: the first builds the scene's tree and marks, the second
// cuts every marked polygon against its occluders.
namespace beamtree {
namespace {

class BeamTreeScene : public BeamTreeTest {
 protected:
  // A polygon listed by its object, in host memory as the object expects to free it.
  BSPPolygon* AddListed(BSPPolyObj* object, const std::vector<Point4>& corners, int index) {
    void* block = HostAlloc(sizeof(BSPPolygon));
    if (!block) return nullptr;
    BSPPolygon* p = ::new (block) BSPPolygon(Facing(corners, object, index));
    object->polygons.Push(p);
    return p;
  }

  // The copies of every listed polygon, with their source set, as the first pass takes them.
  static void Copies(BSPObjectList& objects, Stack<BSPPolygon>& out) {
    for (int i = 0; i < objects.count; ++i)
      for (int k = 0; k < objects.data[i]->polygons.count; ++k) {
        BSPPolygon copy(*objects.data[i]->polygons.data[k]);
        copy.source = objects.data[i]->polygons.data[k];
        out.Push(copy);
      }
  }

  void Render(BSPObjectList& list) {
    Stack<BSPPolygon> clipped;
    Copies(list, clipped);
    BSPTree root;
    BuildBeamTree(root, clipped, &view);
    EXPECT_EQ(clipped.count, 0);
    view.CollectVisible(root, list);
    EXPECT_EQ(root.node, nullptr);
  }

  void SetUp() override {
    BeamTreeTest::SetUp();
    view.scale = 500;  // projected areas to sort by
  }
};

// Random triangles parallel to the image in many depth layers, cut into visible fragments.
// Along rays from the eye that pass no triangle's edge closely, the fragment a ray meets must
// belong to the nearest triangle the ray meets, and no ray may meet two fragments.
TEST_F(BeamTreeScene, VisibleFragmentsAreWhatTheNearestTriangleShows) {
  std::mt19937 random(4);
  std::uniform_real_distribution<double> u(-1, 1);
  BSPObjectList list;
  for (int i = 0; i < 3; ++i) list.Push(Object(i));
  struct Tri {
    Point4 a, b, c;
    BSPPolygon* listed;
  };
  std::vector<Tri> tris;
  for (int k = 0; k < 120; ++k) {
    const double z = 5 + 0.25 * (k % 40) + 0.01 * u(random);
    const double cx = u(random) * 0.8 * z, cy = u(random) * 0.8 * z, r = (0.1 + 0.3 * std::abs(u(random))) * z;
    const double t = u(random) * M_PI;
    std::vector<Point4> corners;
    for (int j = 0; j < 3; ++j)
      corners.push_back(P(cx + r * std::cos(t + 2.1 * j), cy + r * std::sin(t + 2.1 * j), z));
    BSPPolygon* listed = AddListed(list.data[k % 3], corners, k / 3);
    ASSERT_NE(listed, nullptr);
    tris.push_back({listed->edges.data[0].from, listed->edges.data[1].from, listed->edges.data[2].from, listed});
  }
  Render(list);
  ASSERT_TRUE(Console().empty());

  // 2D point in triangle / convex polygon tests on the image plane z = 1, with a margin.
  auto project = [](const Point4& p) { return std::pair<double, double>(p.x / p.z, p.y / p.z); };
  auto signedDistance = [](std::pair<double, double> a, std::pair<double, double> b,
                           std::pair<double, double> q) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    return ((q.first - a.first) * dy - (q.second - a.second) * dx) / std::hypot(dx, dy);
  };
  // Which side a convex loop's inside lies on: the sign of its area on the image plane.
  auto inside = [&](const std::vector<std::pair<double, double>>& loop, std::pair<double, double> q,
                    double margin, bool& nearEdge) {
    double area = 0;
    for (size_t k = 0; k < loop.size(); ++k) {
      const auto& a = loop[k];
      const auto& b = loop[(k + 1) % loop.size()];
      area += a.first * b.second - b.first * a.second;
    }
    bool in = true;
    for (size_t k = 0; k < loop.size(); ++k) {
      const double d = (area > 0 ? -1 : 1) * signedDistance(loop[k], loop[(k + 1) % loop.size()], q);
      if (std::abs(d) < margin) nearEdge = true;
      if (d < 0) in = false;
    }
    return in;
  };

  int checked = 0;
  for (int ray = 0; ray < 4000; ++ray) {
    const std::pair<double, double> q(u(random), u(random));
    bool nearEdge = false;
    const Tri* nearest = nullptr;
    for (const Tri& t : tris) {
      if (inside({project(t.a), project(t.b), project(t.c)}, q, 1e-6, nearEdge) &&
          (!nearest || t.a.z < nearest->a.z))
        nearest = &t;
    }
    if (nearEdge) continue;
    int hits = 0;
    const BSPPolygon* hit = nullptr;
    for (int i = 0; i < list.count; ++i) {
      const Stack<BSPPolygon>& visible = list.data[i]->visible;
      for (int k = 0; k < visible.count; ++k) {
        std::vector<std::pair<double, double>> loop;
        for (int e = 0; e < visible.data[k].edges.count; ++e)
          loop.push_back(project(visible.data[k].edges.data[e].from));
        bool ignored = false;
        if (inside(loop, q, 0, ignored)) {
          ++hits;
          hit = &visible.data[k];
        }
      }
    }
    ++checked;
    if (!nearest) {
      EXPECT_EQ(hits, 0) << "ray " << ray;
      continue;
    }
    ASSERT_EQ(hits, 1) << "ray " << ray;
    EXPECT_EQ(hit->owner, nearest->listed->owner) << "ray " << ray;
    EXPECT_EQ(hit->index, nearest->listed->index) << "ray " << ray;
  }
  EXPECT_GT(checked, 3000);
  for (int i = 0; i < list.count; ++i)
    for (int k = 0; k < list.data[i]->polygons.count; ++k)
      EXPECT_EQ(list.data[i]->polygons.data[k]->occluders.count, 0);
}

// A polygon the first pass did not mark goes to visible whole; a marked one is cut; without a
// selection every polygon is cut against its occluders.
TEST_F(BeamTreeScene, SecondPassOfAnObject) {
  for (const bool withSelection : {true, false}) {
    BSPObjectList list;
    BSPPolyObj* object = Object(0);
    if (!withSelection) HostSelection::Free(object->overlapped);
    list.Push(object);
    AddListed(object, Rect(-1, -1, 1, 1, 5), 0);
    AddListed(object, Rect(0, -0.5, 4, 0.5, 10), 1);  // half of it behind the first
    Render(list);
    ASSERT_EQ(object->polygons.count, 2);
    EXPECT_NEAR(TotalArea(object->visible), 4 + 2, 1e-9);
    int whole = 0;
    for (int k = 0; k < object->visible.count; ++k) whole += object->visible.data[k].index == 0;
    EXPECT_EQ(whole, 1);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(object->polygons.data[k]->occluders.count, 0);
  }
}

// The first pass turns a polygon that faces away from the eye on its copy only.
TEST_F(BeamTreeScene, ABackFacingPolygonEntersTheTreeTurned) {
  BSPObjectList list;
  BSPPolyObj* object = Object(0);
  list.Push(object);
  BSPPolygon* listed = AddListed(object, Rect(-1, -1, 1, 1, 5), 0);
  listed->Flip();  // now faces away
  Stack<BSPPolygon> clipped;
  Copies(list, clipped);
  BSPTree root;
  BuildBeamTree(root, clipped, &view);
  ASSERT_NE(root.node, nullptr);
  EXPECT_TRUE(view.IsEyeInFront(root.node->Face().plane));
  EXPECT_EQ(listed->flipped, 1);
}

// Every allocation of a frame's two passes failing in turn: nothing crashes, nothing leaks, and
// a failed node leaves the out-of-memory flag set.
TEST_F(BeamTreeScene, RunningOutOfMemoryAnywhereLosesNothingElse) {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> u(-1, 1);
  SweepAllocationFailures([&](AllocationStep& step) {
    BSPObjectList list;
    BSPPolyObj* object = new BSPPolyObj(nullptr, settings_);
    ASSERT_NE(object, nullptr);
    list.Push(object);
    for (int k = 0; k < 12; ++k) {
      const double z = 5 + k * 0.5, x = u(random), y = u(random);
      AddListed(object, Rect(x - 1, y - 1, x + 1, y + 1, z), k);
    }
    step.Arm();
    Render(list);
    step.Disarm();
    delete object;
  });
}

// Asks for a cancel through the host; says yes from the given call on.
class CancellingWorker : public ConvThread {
 public:
  CancellingWorker(BSPView& view, Stack<BSPPolygon>& clipped, int yesFrom)
      : view_(view), clipped_(clipped), yesFrom_(yesFrom) {}
  ~CancellingWorker() override { Wait(); }
  bool BreakHook() override { return ++calls >= yesFrom_; }
  void Run() override { BuildBeamTree(root, clipped_, &view_); }

  std::atomic<int> calls{0};
  BSPTree root;

 private:
  BSPView& view_;
  Stack<BSPPolygon>& clipped_;
  const int yesFrom_;
};

// With 2500 polygons the first pass asks for a cancel before the 1st, 1001st and 2001st, and a
// yes ends it before that polygon goes in.
TEST_F(BeamTreeScene, TheFirstPassAsksForACancelEvery1000Polygons) {
  struct Case {
    int yesFrom, calls, nodes;
  } cases[] = {{1, 1, 0}, {2, 2, 1000}, {3, 3, 2000}, {4, 3, 2500}};
  for (const Case& c : cases) {
    Stack<BSPPolygon> clipped;
    for (int k = 0; k < 2500; ++k) {
      // Small squares side by side, each outside the others' beams: every one makes a node.
      const double x = (k % 50) * 3.0 - 75, y = (k / 50) * 3.0 - 75;
      clipped.Push(Facing(Rect(x, y, x + 1, y + 1, 100), nullptr, k));
    }
    CancellingWorker* worker = new CancellingWorker(view, clipped, c.yesFrom);
    ASSERT_NE(worker, nullptr);
    worker->settings.worker = worker;
    view.settings = &worker->settings;
    ProgressReset();  // no owner: the meter asks the host nothing itself
    ASSERT_TRUE(worker->Start(1, 1));
    worker->Wait();
    EXPECT_EQ(worker->calls, c.calls) << "yes from call " << c.yesFrom;
    EXPECT_EQ(CountNodes(worker->root), c.nodes) << "yes from call " << c.yesFrom;
    view.settings = nullptr;
    delete worker;
  }
}

}  // namespace
}  // namespace beamtree
