// How often the long loops of an object's second pass and of its fragment grouping ask for a
// cancel, and that a yes ends them where it was asked: counted through a worker thread that
// answers yes from a chosen test on.
#include <gtest/gtest.h>

#include <new>

#include "export/Progress.h"
#include "host/HostGeneral.h"
#include "tests/bsp/BeamTreeFixture.h"
#include "tests/bsp/CancellingWorker.h"

namespace beamtree {
namespace {

class CancelIntervals : public BeamTreeTest {
 protected:
  void SetUp() override {
    BeamTreeTest::SetUp();
    ProgressReset();  // no owner: the meter asks the host nothing itself
  }

  // An object listing n small squares side by side, none overlapping another.
  BSPPolyObj* ObjectOfSquares(int n) {
    BSPPolyObj* object = Object(0);
    for (int k = 0; k < n; ++k) {
      const double x = (k % 50) * 3.0 - 75, y = (k / 50) * 3.0 - 75;
      void* block = HostAlloc(sizeof(BSPPolygon));
      if (!block) return object;
      object->polygons.Push(::new (block) BSPPolygon(Facing(Rect(x, y, x + 1, y + 1, 100), object, k)));
    }
    return object;
  }

  // Runs body on a worker whose cancel test says yes from the cancelFrom-th call on (never for
  // 0), with the object's own settings asking that worker; answers how often it was asked.
  static int CountTests(BSPPolyObj* object, int cancelFrom, const std::function<void()>& body) {
    return CancellingWorker::RunOnWorker(
        [&](const ExportSettings* settings) {
          object->settings.worker = settings->worker;
          body();
          object->settings.worker = nullptr;
        },
        cancelFrom);
  }
};

// With 250 polygons the second pass asks before the 1st, 101st and 201st; a yes ends it before
// that polygon, so the visible pieces are those of the polygons before it.
TEST_F(CancelIntervals, TheSecondPassAsksEvery100Polygons) {
  struct Case {
    int cancelFrom, tests, visible;
  } cases[] = {{0, 3, 250}, {1, 1, 0}, {2, 2, 100}, {3, 3, 200}};
  for (const Case& c : cases) {
    BSPPolyObj* object = ObjectOfSquares(250);
    ASSERT_EQ(object->polygons.count, 250);
    EXPECT_EQ(CountTests(object, c.cancelFrom, [&] { object->CollectVisible(&view); }), c.tests)
        << "yes from test " << c.cancelFrom;
    EXPECT_EQ(object->visible.count, c.visible) << "yes from test " << c.cancelFrom;
  }
}

// 2500 fragments of 2500 host polygons: the grouping asks at the 1st, 1001st and 2001st
// fragment and then at the same entries. A yes among the fragments leaves the later fragments
// out of their entries; any yes leaves the visible fragments where they were.
TEST_F(CancelIntervals, TheGroupingAsksEvery1000FragmentsAndEntries) {
  struct Case {
    int cancelFrom, tests, grouped, visibleLeft;
  } cases[] = {{0, 6, 2500, 0}, {1, 1, 0, 2500}, {2, 2, 1000, 2500}, {3, 3, 2000, 2500}, {4, 4, 2500, 2500}};
  for (const Case& c : cases) {
    BSPPolyObj* object = ObjectOfSquares(2500);
    for (int k = 0; k < object->polygons.count; ++k) object->visible.Push(*object->polygons.data[k]);
    ASSERT_EQ(object->visible.count, 2500);
    Stack<Stack<BSPEdge>> entries;
    EXPECT_EQ(CountTests(object, c.cancelFrom, [&] { object->GroupFragments(entries); }), c.tests)
        << "yes from test " << c.cancelFrom;
    int grouped = 0;
    for (int j = 0; j < entries.count; ++j) grouped += entries.data[j].count > 0;
    EXPECT_EQ(grouped, c.grouped) << "yes from test " << c.cancelFrom;
    EXPECT_EQ(object->visible.count, c.visibleLeft) << "yes from test " << c.cancelFrom;
  }
}

}  // namespace
}  // namespace beamtree
