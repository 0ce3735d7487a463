// Thinning keeps the points it keeps in one pass, and the polyline lists close up in one pass
// when some are dropped. These tests hold both to the plain procedures, which move the rest of
// the polyline (or list) up after every drop, on random polylines: long straight and gently
// curved runs, points just inside and just beyond the chord limits, spikes, repeated points and
// neighbours on one twip.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "movie/PolylineTools.h"
#include "movie/Twips.h"
#include "tests/support/HostFixture.h"

namespace {

using Points = std::vector<DVector>;

struct FPoint {
  float x, y, z;
};
FPoint Single(const DVector& v) { return FPoint{float(v.x), float(v.y), float(v.z)}; }

float ChordDistance(const FPoint& a, const FPoint& d, const FPoint& p) {
  const float px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
  const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  if (dd == 0.0f) return std::sqrt(px * px + py * py + pz * pz);
  const float t = (d.x * px + d.y * py + d.z * pz) / dd;
  const float ox = px - t * d.x, oy = py - t * d.y, oz = pz - t * d.z;
  return std::sqrt(ox * ox + oy * oy + oz * oz);
}

FPoint Direction(const DVector& from, const DVector& to, bool unit) {
  FPoint d{float(to.x) - float(from.x), float(to.y) - float(from.y), float(to.z) - float(from.z)};
  if (!unit) return d;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > 0.0f)) return FPoint{0, 0, 0};
  return FPoint{d.x / length, d.y / length, d.z / length};
}

bool Spike(const Points& p, size_t i) {
  const DVector a = Normalize(DVector(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y, p[i + 1].z - p[i].z));
  const DVector b = Normalize(DVector(p[i - 1].x - p[i].x, p[i - 1].y - p[i].y, p[i - 1].z - p[i].z));
  return a.x * b.x + a.y * b.y + a.z * b.z > 0.9;
}

// From every point r, the farthest s whose chord passes every point between; the points between
// are erased, moving the rest up.
void PlainThin(Points& p, float limit, bool keepSpikes, bool unit) {
  for (size_t r = 0; r + 2 < p.size(); ++r) {
    const FPoint a = Single(p[r]);
    size_t farthest = 0;
    for (size_t s = r + 2; s < p.size(); ++s) {
      const FPoint d = Direction(p[r], p[s], unit);
      bool passes = true;
      for (size_t i = r + 1; i < s && passes; ++i)
        passes = ChordDistance(a, d, Single(p[i])) <= limit && !(keepSpikes && Spike(p, i));
      if (!passes) break;
      farthest = s;
    }
    if (farthest > 0) p.erase(p.begin() + long(r) + 1, p.begin() + long(farthest));
  }
}

DVector Mid(const DVector& a, const DVector& b) {
  return DVector((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

bool ValidPlain(const Points& p) {
  if (p.size() < 2) return false;
  const DVector &a = p.front(), &b = p.back();
  if (a.x == b.x && a.y == b.y && a.z == b.z && p.size() < 3) return false;
  for (size_t i = 1; i < p.size(); ++i)
    if (EqualInTwips(p[i - 1], p[i])) return false;
  return true;
}

void PlainSimplify(Points& p) {
  for (DVector& v : p) v.z = 0.0;
  PlainThin(p, 0.25f, true, false);
  if (ValidPlain(p)) return;
  for (size_t r = p.size() - 1; r >= 1 && r < p.size() + 1; --r) {
    if (r >= p.size() || !EqualInTwips(p[r], p[r - 1])) continue;
    if (r == p.size() - 1) {
      p.erase(p.begin() + long(r) - 1);
    } else if (r == 1) {
      p.erase(p.begin() + 1);
    } else {
      p[r] = Mid(p[r - 1], p[r]);
      p.erase(p.begin() + long(r) - 1);
    }
  }
}

// A walk of steps 0.02 to 3 pixels that bends a little or sharply, turns back now and then,
// stands still, or steps within a twip.
Points RandomPolyline(std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, 120), kind(0, 19);
  std::uniform_real_distribution<double> unit(0, 1);
  Points p;
  DVector at(300 * unit(random), 200 * unit(random), 5 * unit(random));
  double heading = 6.283 * unit(random), step = 0.02 + 3 * unit(random);
  const int n = length(random);
  for (int i = 0; i < n; ++i) {
    p.push_back(at);
    const int k = kind(random);
    if (k == 0) heading += 3.1416;                         // back the way it came
    else if (k == 1) heading += 1.5 * (unit(random) - 0.5);  // a corner
    else if (k == 2) continue;                             // the same point again
    else heading += 0.02 * (unit(random) - 0.5);           // nearly straight on
    if (k == 3) step = 0.02 + 3 * unit(random);
    const double s = k == 4 ? 0.01 : step;
    at = DVector(at.x + s * std::cos(heading), at.y + s * std::sin(heading), at.z + 0.1 * unit(random));
  }
  return p;
}

// Long runs that the thinning walks a chord at a time, far from the origin so that the single-
// precision distances round: finely cut straight lines with a little scatter across them, gentle
// arcs, and lines through every other point whose points between stand at the limit, give or
// take what single precision rounds off out here. `lowStep` and `highStep` bound the spacing.
Points LongRun(std::mt19937& random, double limit, double lowStep, double highStep) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int kind = static_cast<int>(random() % 3);
  const int n = 200 + static_cast<int>(random() % 600);
  const double heading = 6.283 * unit(random), step = lowStep + (highStep - lowStep) * unit(random);
  const DVector along(std::cos(heading), std::sin(heading), 0), across(-along.y, along.x, 0);
  const DVector start(3000 * unit(random), 3000 * unit(random), 0);
  const double scatter = limit * 1.2 * unit(random), radius = 200 + 5000 * unit(random);
  Points p;
  for (int i = 0; i < n; ++i) {
    const double t = i * step;
    double off = 0;
    if (kind == 0) {
      off = scatter * (2 * unit(random) - 1);
    } else if (kind == 1) {
      off = radius - std::sqrt(radius * radius - t * t * 0.25) + 0.02 * (2 * unit(random) - 1);
      if (!(off == off)) off = 0;
    } else if (i % 2) {
      off = (random() % 2 ? 1 : -1) * limit * (1 + 2e-4 * (2 * unit(random) - 1));
    }
    p.push_back(DVector(start.x + t * along.x + off * across.x, start.y + t * along.y + off * across.y, 0));
  }
  return p;
}

// A chord and one point between, at the limit from it give or take two parts in ten thousand:
// about one in three hundred of these is within the limit exactly but not in single precision.
Points PointAtTheLimit(std::mt19937& random, double limit) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double heading = 6.283 * unit(random), length = 6 + 400 * unit(random);
  const DVector along(std::cos(heading), std::sin(heading), 0), across(-along.y, along.x, 0);
  const DVector a(3000 * unit(random), 3000 * unit(random), 0);
  const double t = 2.5 + (length - 5) * unit(random), off = limit * (1 + 2e-4 * (2 * unit(random) - 1));
  return {a, DVector(a.x + t * along.x + off * across.x, a.y + t * along.y + off * across.y, 0),
          DVector(a.x + length * along.x, a.y + length * along.y, 0)};
}

Polyline* Make(const Points& points) {
  auto* p = new Polyline;
  for (const DVector& v : points) p->Push(v);
  return p;
}

void ExpectSame(const Polyline& got, const Points& want) {
  ASSERT_EQ(got.count, static_cast<std::int32_t>(want.size()));
  for (std::int32_t i = 0; i < got.count; ++i) {
    EXPECT_EQ(got.data[i].x, want[i].x) << "point " << i;
    EXPECT_EQ(got.data[i].y, want[i].y) << "point " << i;
    EXPECT_EQ(got.data[i].z, want[i].z) << "point " << i;
  }
}

class ThinningSameness : public HostFixture {
 protected:
  // Rounds of random input, each thinned by the plain procedure and by the real one.
  template <typename MakeInput, typename Plain, typename Real>
  void ExpectEveryRoundMatches(unsigned seed, int rounds, MakeInput makeInput, Plain plain,
                               Real real) {
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(round);
      const Points in = makeInput(random, round);
      Points want = in;
      plain(want);
      Polyline* got = Make(in);
      real(*got);
      ExpectSame(*got, want);
      delete got;
      if (HasFatalFailure()) return;
    }
  }
};

void Simplify(Polyline& p) { SimplifyPolyline(p, 0); }

TEST_F(ThinningSameness, SimplifyKeepsThePointsThePlainProcedureKeeps) {
  ExpectEveryRoundMatches(
      11, 3000, [](std::mt19937& random, int) { return RandomPolyline(random); }, PlainSimplify,
      Simplify);
}

TEST_F(ThinningSameness, SimplifyKeepsThePlainPointsOnLongRunsAndAtTheLimit) {
  ExpectEveryRoundMatches(
      21, 6000,
      [](std::mt19937& random, int round) {
        return round % 50 ? PointAtTheLimit(random, 0.25) : LongRun(random, 0.25, 0.005, 0.4);
      },
      PlainSimplify, Simplify);
}

// Points 2.3 pixels or more apart are not averaged, so the thinning sees the run as it is.
TEST_F(ThinningSameness, SmoothingThinsLongRunsAsThePlainProcedureDoes) {
  ExpectEveryRoundMatches(
      22, 6000,
      [](std::mt19937& random, int round) {
        return round % 50 ? PointAtTheLimit(random, 0.5) : LongRun(random, 0.5, 2.31, 3.0);
      },
      [](Points& p) { PlainThin(p, 0.5f, false, true); },
      [](Polyline& p) { SmoothPolyline(p, 0); });
}

TEST_F(ThinningSameness, SmoothingThinsAsThePlainProcedureDoes) {
  std::mt19937 random(12);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    const Points in = RandomPolyline(random);
    if (in.size() < 5) continue;
    // The averaging comes first in both; the thinning that follows is what is compared.
    Polyline* got = Make(in);
    Points averaged = in;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
      const DVector &prev = in[(i + n - 1) % n], &point = in[i], &next = in[(i + 1) % n];
      auto far = [](const DVector& a, const DVector& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
      };
      if (far(point, prev) < 2.3 || far(point, next) < 2.3)
        averaged[i] = DVector((prev.x + point.x + next.x) / 3, (prev.y + point.y + next.y) / 3,
                              (prev.z + point.z + next.z) / 3);
    }
    for (DVector& v : averaged) v.z = 0.0;
    PlainThin(averaged, 0.5f, false, true);
    SmoothPolyline(*got, 1);
    ExpectSame(*got, averaged);
    delete got;
    if (HasFatalFailure()) return;
  }
}

// Dropping the small polylines and making a shape of the rest keep the survivors in their order.
TEST_F(ThinningSameness, DroppedPolylinesLeaveTheOthersInOrder) {
  std::mt19937 random(13);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<Points> polylines(std::uniform_int_distribution<int>(0, 60)(random));
    for (Points& p : polylines) {
      p = RandomPolyline(random);
      if (p.size() > 6 && random() % 2) p.resize(random() % 4);  // a few too short to keep
    }
    for (const int closed : {0, 1}) {
      PolylineList list;
      for (const Points& p : polylines) list.Add(Make(p));
      DropSmallPolylines(list, 2.0, closed);
      std::vector<const Points*> want;
      for (const Points& p : polylines) {
        if (p.size() < (closed ? 3u : 2u)) continue;
        DVector lo = p[0], hi = p[0];
        for (const DVector& v : p) {
          lo = DVector(std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z));
          hi = DVector(std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z));
        }
        const float dx = float(hi.x - lo.x), dy = float(hi.y - lo.y), dz = float(hi.z - lo.z);
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 2.0f) want.push_back(&p);
      }
      ASSERT_EQ(list.count, static_cast<std::int32_t>(want.size()));
      for (std::int32_t i = 0; i < list.count; ++i) ExpectSame(*list.data[i], *want[i]);
    }
  }
}

}  // namespace
