#include "bsp/DrawnLines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "export/Progress.h"
#include "tests/support/HostFixture.h"

namespace {

class DrawnLinesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ProgressReset();
  }
};

LineSegment Seg(double ax, double ay, double bx, double by) { return LineSegment{DVector(ax, ay, 2), DVector(bx, by, 2)}; }

TEST_F(DrawnLinesTest, ALineDrawnAlreadyWithinTheToleranceIsNotDrawnAgain) {
  DrawnLines drawn(0.2);
  Stack<LineSegment> first;
  first.Push(Seg(0, 0, 10, 0));
  drawn.Draw(first);
  EXPECT_EQ(first.count, 1);
  Stack<LineSegment> second;
  second.Push(Seg(5, 0.15, 15, 0.15));  // half of it lies on the first, 0.15 beside it
  second.Push(Seg(0, 5, 10, 5));
  drawn.Draw(second);
  ASSERT_EQ(second.count, 2);
  EXPECT_EQ(second.data[0].a.y, 5.0) << "the untouched piece comes first";
  EXPECT_NEAR(second.data[1].a.x, 10.0, 1e-9);
  EXPECT_EQ(second.data[1].b.x, 15.0);
  EXPECT_EQ(drawn.Count(), 3);
}

// Lists of pieces on a few lines, overlapping, reversed, nudged within and beyond the tolerance,
// a few long ones: each list drawn through the grid must come out as a cut with everything
// drawn before it leaves it.
TEST_F(DrawnLinesTest, CuttingWithTheNearPiecesOnlyGivesWhatCuttingWithAllGives) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> along(0.0, 60.0), nudge(-0.3, 0.3);
  std::uniform_int_distribution<int> line(0, 5), percent(0, 99);
  auto piece = [&]() {
    const int l = line(random);
    const double t0 = along(random), t1 = percent(random) < 10 ? t0 + 200 : t0 + along(random) / 4 + 0.5;
    const double off = percent(random) < 30 ? nudge(random) : 0.0;
    LineSegment s = l < 3 ? Seg(t0, 10.0 * l + off, t1, 10.0 * l + off)                  // across
                          : Seg(10.0 * l + off, t0, 10.0 * l + off + (t1 - t0) * 0.5, t1);  // slanted
    if (percent(random) < 30) std::swap(s.a, s.b);
    return s;
  };
  for (int round = 0; round < 40; ++round) {
    DrawnLines narrowed(0.2), plain(0.2);
    plain.SetCutWithAll(true);
    for (int list = 0; list < 12; ++list) {
      Stack<LineSegment> p, q;
      const int n = 1 + percent(random) % 12;
      for (int k = 0; k < n; ++k) p.Push(piece());
      q.Assign(p);
      narrowed.Draw(p);
      plain.Draw(q);
      ASSERT_EQ(p.count, q.count) << "round " << round << " list " << list;
      for (std::int32_t k = 0; k < p.count; ++k) {
        ASSERT_EQ(p.data[k].a.x, q.data[k].a.x) << round << " " << list << " " << k;
        ASSERT_EQ(p.data[k].a.y, q.data[k].a.y);
        ASSERT_EQ(p.data[k].b.x, q.data[k].b.x);
        ASSERT_EQ(p.data[k].b.y, q.data[k].b.y);
      }
    }
  }
}

}  // namespace
