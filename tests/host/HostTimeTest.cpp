/*
 * Checks HostTime as an exact rational time. Construction reduces the fraction and moves the sign
 * to the numerator, sums stay exact, comparison cross-multiplies without 64-bit overflow, and
 * FrameAt truncates toward zero.
 */
#include <gtest/gtest.h>

#include "host/abi/HostTime.h"

namespace {

TEST(HostTime, KeepsFractionsReducedWithAPositiveDenominator) {
  struct Case {
    std::int64_t n, d, wantN, wantD;
  };
  // A zero denominator gives 0/1, the same as 0/7; 90/30 reduces to 3/1.
  const Case cases[] = {{2, 4, 1, 2}, {-3, -6, 1, 2}, {3, -6, -1, 2}, {0, 7, 0, 1}, {5, 0, 0, 1}, {90, 30, 3, 1}};
  for (const Case& c : cases) {
    const HostTime t(c.n, c.d);
    EXPECT_EQ(t.Numerator(), c.wantN) << c.n << "/" << c.d;
    EXPECT_EQ(t.Denominator(), c.wantD) << c.n << "/" << c.d;
  }
}

TEST(HostTime, SumsStayExact) {
  HostTime t;
  for (int k = 0; k < 36; ++k) t += HostTime(1, 12);
  EXPECT_EQ(t, HostTime(3));  // no drift after 36 steps of 1/12 s
  EXPECT_EQ(HostTime(1, 3) + HostTime(1, 6), HostTime(1, 2));
  EXPECT_EQ(HostTime(15, 30) + HostTime(1, 12), HostTime(7, 12));
}

TEST(HostTime, ComparesByCrossMultiplication) {
  EXPECT_LT(HostTime(1, 3), HostTime(1, 2));
  EXPECT_LE(HostTime(2, 4), HostTime(1, 2));
  EXPECT_GT(HostTime(-1, 3), HostTime(-1, 2));
  // Large values whose products overflow 64 bits still compare right.
  EXPECT_LT(HostTime(INT64_MAX - 1, INT64_MAX), HostTime(1));
  EXPECT_FALSE(HostTime(90, 30) < HostTime(3));
}

TEST(HostTime, FrameAtTakesTheWholePart) {
  EXPECT_EQ(HostTime(2).FrameAt(25), 50);
  EXPECT_EQ(HostTime(4).FrameAt(25), 100);
  EXPECT_EQ(HostTime(1, 31).FrameAt(30), 0);
  // 7/12 s at 30 frames per second is 210/12 = 17.5 frames, which is cut to 17.
  EXPECT_EQ(HostTime(7, 12).FrameAt(30), 17);   // 17.5
  EXPECT_EQ(HostTime(-7, 12).FrameAt(30), -17);  // toward zero
}

}  // namespace
