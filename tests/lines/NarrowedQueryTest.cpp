#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/stack"
#include "lines/EdgeSet.h"
#include "lines/LineJoiner.h"
#include "lines/SegmentSet.h"
#include "tests/lines/PlainLineSets.h"
#include "tests/support/HostFixture.h"

// The line sets and the joiner narrow crowded buckets to the pieces near the one asked about,
// keep pieces in fixed slots and compact at the end. Whatever they do must give exactly what the
// plain procedure gives (tests/lines/PlainLineSets.h): the same pieces, in the same order, every
// field alike.
namespace {

// Half the lines run along one diagonal, so their pieces crowd one bucket; the others along x or
// at random. Ends lie on a half-unit grid along each line, so pieces share ends, overlap and hold
// one another; some are repeated or reversed, some are shorter than the tolerance, and some lie
// off their line by 0.3, 0.9, 1.1 or 1.7 tolerances on x, y, z or all three axes.
// The lines come from lineSeed, the pieces on them from pieceSeed (by default the same).
std::vector<LineSegment> CrowdedLines(unsigned lineSeed, int n, double tol, unsigned pieceSeed = 0) {
  std::mt19937 random(lineSeed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  struct Line {
    DVector origin, dir;
  };
  std::vector<Line> lines;
  for (int k = 0; k < 12; ++k) {
    DVector dir = k < 6   ? Normalize(DVector(1, 1, 1))
                  : k < 8 ? DVector(1, 0, 0)
                          : Normalize(DVector(unit(random), unit(random), unit(random)));
    lines.push_back({DVector(10 * unit(random), 10 * unit(random), 10 * unit(random)), dir});
  }
  if (pieceSeed != 0) random.seed(pieceSeed);
  const double factors[] = {0.3, 0.9, 1.1, 1.7};
  std::vector<LineSegment> pieces;
  while (static_cast<int>(pieces.size()) < n) {
    if (!pieces.empty() && random() % 10 == 0) {  // the same piece again, maybe reversed
      LineSegment again = pieces[random() % pieces.size()];
      if (random() % 2) std::swap(again.a, again.b);
      pieces.push_back(again);
      continue;
    }
    const Line& l = lines[random() % lines.size()];
    const double t0 = 0.5 * static_cast<int>(random() % 20);
    const double t1 = random() % 12 == 0 ? t0 + 0.5 * tol : t0 + 0.5 * (1 + random() % 6);
    DVector off(0, 0, 0);
    if (random() % 3 == 0) {
      const double o = tol * factors[random() % 4] * (random() % 2 ? 1 : -1);
      switch (random() % 4) {
        case 0: off.x = o; break;
        case 1: off.y = o; break;
        case 2: off.z = o; break;
        default: off = DVector(o, o, o); break;
      }
    }
    DVector a(l.origin.x + t0 * l.dir.x + off.x, l.origin.y + t0 * l.dir.y + off.y, l.origin.z + t0 * l.dir.z + off.z);
    DVector b(l.origin.x + t1 * l.dir.x, l.origin.y + t1 * l.dir.y, l.origin.z + t1 * l.dir.z);
    if (random() % 2) std::swap(a, b);
    pieces.push_back({a, b});
  }
  return pieces;
}

// Head-to-tail chains, half along one diagonal, with joints that meet within the meeting
// tolerance or just miss it on one axis or on all, pieces shorter than that tolerance, repeated
// and reversed pieces, a few joints fixed, and one piece far out so that every other end falls
// into one crowded bucket. Each piece's flags are its number in the list.
std::vector<BSPEdge> CrowdedChains(unsigned seed, int n, std::vector<Point4>& fixed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double jitters[] = {0.0, 0.0, 0.4e-5, 0.9e-5, 1.1e-5, 1.6e-5};
  auto jittered = [&](const DVector& p) {
    const double j = jitters[random() % 6] * (random() % 2 ? 1 : -1);
    switch (random() % 4) {
      case 0: return DVector(p.x + j, p.y, p.z);
      case 1: return DVector(p.x, p.y + j, p.z);
      case 2: return DVector(p.x, p.y, p.z + j);
      default: return DVector(p.x + j / 2, p.y + j / 2, p.z + j / 2);
    }
  };
  std::vector<LineSegment> pieces;
  for (int chain = 0; static_cast<int>(pieces.size()) < n; ++chain) {
    const DVector dir = chain % 2 ? Normalize(DVector(1, 1, 1))
                                  : Normalize(DVector(unit(random), unit(random), unit(random)));
    const DVector origin(5 * unit(random), 5 * unit(random), 5 * unit(random));
    DVector joint = origin;
    for (int k = 0; k < 30 && static_cast<int>(pieces.size()) < n; ++k) {
      const double step = random() % 15 == 0 ? 4e-6 : 0.5;
      const DVector next(joint.x + step * dir.x, joint.y + step * dir.y, joint.z + step * dir.z);
      LineSegment s{jittered(joint), jittered(next)};
      if (random() % 8 == 0) std::swap(s.a, s.b);
      pieces.push_back(s);
      if (random() % 10 == 0) pieces.push_back(s);
      if (random() % 9 == 0) fixed.push_back(Point4::Make(joint.x, joint.y, joint.z, 1));
      joint = next;
    }
  }
  pieces.push_back({DVector(1e4, 0, 0), DVector(1e4 + 1, 0, 0)});
  std::shuffle(pieces.begin(), pieces.end(), random);
  std::vector<BSPEdge> edges;
  for (size_t k = 0; k < pieces.size(); ++k) {
    BSPEdge e;
    e.from = Point4::Make(pieces[k].a.x, pieces[k].a.y, pieces[k].a.z, 1);
    e.to = Point4::Make(pieces[k].b.x, pieces[k].b.y, pieces[k].b.z, 1);
    e.flags = static_cast<std::uint32_t>(k);
    e.beamPlane = Point4::Make(0, 0, 1, -static_cast<double>(k));
    edges.push_back(e);
  }
  return edges;
}

void ExpectSame(const DVector& a, const DVector& b, const char* what, int k) {
  EXPECT_EQ(a.x, b.x) << what << " of piece " << k;
  EXPECT_EQ(a.y, b.y) << what << " of piece " << k;
  EXPECT_EQ(a.z, b.z) << what << " of piece " << k;
}
void ExpectSame(const Point4& a, const Point4& b, const char* what, int k) {
  ExpectSame(DVector(a.x, a.y, a.z), DVector(b.x, b.y, b.z), what, k);
  EXPECT_EQ(a.w, b.w) << what << " of piece " << k;
}

void ExpectSameEdgeLines(const Stack<EdgeLine>& got, const std::vector<EdgeLine>& want) {
  ASSERT_EQ(got.count, static_cast<int>(want.size()));
  for (int k = 0; k < got.count; ++k) {
    const EdgeLine& g = got.data[k];
    ExpectSame(g.a, want[k].a, "a", k);
    ExpectSame(g.b, want[k].b, "b", k);
    ExpectSame(g.dir, want[k].dir, "dir", k);
    EXPECT_EQ(g.len2, want[k].len2) << k;
    EXPECT_EQ(g.id, want[k].id) << k;
    EXPECT_EQ(g.kind, want[k].kind) << k;
  }
}

void ExpectSameSegments(const Stack<Segment>& got, const std::vector<Segment>& want) {
  ASSERT_EQ(got.count, static_cast<int>(want.size()));
  for (int k = 0; k < got.count; ++k) {
    ExpectSame(got.data[k].p0, want[k].p0, "p0", k);
    ExpectSame(got.data[k].p1, want[k].p1, "p1", k);
    ExpectSame(got.data[k].d, want[k].d, "d", k);
    EXPECT_EQ(got.data[k].len2, want[k].len2) << k;
  }
}

void ExpectSameLines(const Stack<LineSegment>& got, const std::vector<LineSegment>& want) {
  ASSERT_EQ(got.count, static_cast<int>(want.size()));
  for (int k = 0; k < got.count; ++k) {
    ExpectSame(got.data[k].a, want[k].a, "a", k);
    ExpectSame(got.data[k].b, want[k].b, "b", k);
  }
}

void ExpectSameEdges(const Stack<BSPEdge>& got, const std::vector<BSPEdge>& want) {
  ASSERT_EQ(got.count, static_cast<int>(want.size()));
  for (int k = 0; k < got.count; ++k) {
    ExpectSame(got.data[k].from, want[k].from, "from", k);
    ExpectSame(got.data[k].to, want[k].to, "to", k);
    ExpectSame(got.data[k].beamPlane, want[k].beamPlane, "plane", k);
    EXPECT_EQ(got.data[k].flags, want[k].flags) << k;
  }
}

EdgeLine EdgeLineOf(const LineSegment& s, std::int32_t id) {
  BSPEdge e;
  e.from = Point4::Make(s.a.x, s.a.y, s.a.z, 1);
  e.to = Point4::Make(s.b.x, s.b.y, s.b.z, 1);
  e.flags = static_cast<std::uint32_t>(id);
  return EdgeLine::FromBSPEdge(e);
}

// The edge set resolves the lines as the plain procedure does, piece for piece; the plain
// procedure's pieces are returned.
std::vector<EdgeLine> ExpectEdgeSetAsPlain(const std::vector<LineSegment>& in, std::int32_t mode,
                                           double tol) {
  EdgeSet set;
  set.mode = mode;
  set.tolerance = tol;
  std::vector<EdgeLine> plainItems;
  for (size_t k = 0; k < in.size(); ++k) {
    set.Add(EdgeLineOf(in[k], static_cast<std::int32_t>(k)));
    plainItems.push_back(EdgeLineOf(in[k], static_cast<std::int32_t>(k)));
  }
  set.ResolveOverlaps();
  plain::ResolveEdges(plainItems, mode, tol);
  ExpectSameEdgeLines(set.items, plainItems);
  return plainItems;
}

// The segment set resolves the lines as the plain procedure does, piece for piece; the plain
// procedure's pieces are returned.
std::vector<Segment> ExpectSegmentSetAsPlain(const std::vector<LineSegment>& in, std::int32_t mode,
                                             double tol) {
  SegmentSet set;
  set.mode = mode;
  set.tolerance = tol;
  std::vector<Segment> plainItems;
  for (const LineSegment& s : in) {
    set.Add(Segment::FromLineSegment(s));
    plainItems.push_back(Segment::FromLineSegment(s));
  }
  set.ResolveOverlaps();
  plain::ResolveSegments(plainItems, mode, tol);
  ExpectSameSegments(set.items, plainItems);
  return plainItems;
}

constexpr double kTolerances[] = {1e-5, 1e-4, 0.001, 0.02, 0.2};

class NarrowedQueryTest : public HostFixture {
 protected:
  static Stack<LineSegment> EdgeResult(const std::vector<LineSegment>& in, std::int32_t mode,
                                       double tol, Stack<int>& ids) {
    EdgeSet set;
    set.mode = mode;
    set.tolerance = tol;
    for (size_t k = 0; k < in.size(); ++k) set.Add(EdgeLineOf(in[k], static_cast<std::int32_t>(k)));
    set.ResolveOverlaps();
    Stack<BSPEdge> out;
    set.ExportLines(out);
    Stack<LineSegment> lines;
    for (int k = 0; k < out.count; ++k) {
      lines.Push(out.data[k].ToLineSegment());
      ids.Push(static_cast<int>(out.data[k].flags));
    }
    return lines;
  }
  static Stack<LineSegment> SegmentResult(const std::vector<LineSegment>& in, std::int32_t mode, double tol) {
    SegmentSet set;
    set.mode = mode;
    set.tolerance = tol;
    for (const LineSegment& s : in) set.Add(Segment::FromLineSegment(s));
    set.ResolveOverlaps();
    Stack<LineSegment> out;
    set.ExportLineSegments(out);
    return out;
  }
  static Stack<LineSegment> Subtracted(const std::vector<LineSegment>& setPieces,
                                       const std::vector<LineSegment>& q, double tol) {
    SegmentSet set;
    set.tolerance = tol;
    for (const LineSegment& s : setPieces) set.Add(Segment::FromLineSegment(s));
    Stack<LineSegment> lines;
    for (const LineSegment& s : q) lines.Push(s);
    set.SubtractFrom(lines);
    return lines;
  }
};

TEST_F(NarrowedQueryTest, EdgeSetGivesThePiecesOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (double tol : kTolerances) {
      for (std::int32_t mode : {EdgeSet::kCancel, EdgeSet::kMerge}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol << " mode " << mode);
        const auto in = CrowdedLines(seed, 300, tol);
        EXPECT_LT(ExpectEdgeSetAsPlain(in, mode, tol).size(), 280u);  // the scene does overlap
      }
    }
  }
}

// A polygon's cuts mostly come as a set of two, which the set settles without its index. The
// second piece repeats the first, reverses it, lies inside it, overlaps or touches it, lies off
// its line by fractions of the tolerance, or runs at a slight angle, so that the two keys fall
// into one bucket or into two.
TEST_F(NarrowedQueryTest, EdgeSetOfTwoGivesThePiecesOfThePlainProcedure) {
  std::mt19937 random(33);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double factors[] = {0.0, 0.3, 0.9, 1.1, 1.7};
  const double turns[] = {0.0, 1e-7, 2e-6, 8e-6, 1.2e-5, 3e-5, 1e-3};
  int cancelled = 0, kept = 0, other = 0;
  for (int pair = 0; pair < 4000; ++pair) {
    const double tol = kTolerances[random() % 5];
    const std::int32_t mode = random() % 2 ? EdgeSet::kCancel : EdgeSet::kMerge;
    SCOPED_TRACE(testing::Message() << "pair " << pair << " tol " << tol << " mode " << mode);
    const DVector origin(unit(random), unit(random), unit(random));
    const DVector dir = random() % 2 ? Normalize(DVector(unit(random), unit(random), unit(random)))
                                     : DVector(1, 0, 0);
    auto at = [&](const DVector& d, double t) {
      return DVector(origin.x + t * d.x, origin.y + t * d.y, origin.z + t * d.z);
    };
    const double t0 = 0.5 * static_cast<int>(random() % 4), t1 = t0 + 0.5 * (1 + random() % 4);
    LineSegment first{at(dir, t0), at(dir, t1)};
    double u0 = t0, u1 = t1;
    switch (random() % 5) {
      case 0: break;                                     // the same stretch
      case 1: u0 = t0 + 0.25; u1 = t1 - 0.25; break;     // inside
      case 2: u0 = t0 + 0.25; u1 = t1 + 0.5; break;      // overlapping
      case 3: u0 = t1; u1 = t1 + 0.5; break;             // touching
      default: u0 = t0 - 0.5 * (1 + random() % 3); break;  // holding or sharing an end
    }
    const double turn = turns[random() % 7];
    const DVector turned = Normalize(DVector(dir.x - turn * dir.y, dir.y + turn * dir.x, dir.z));
    DVector a = at(turned, u0), b = at(turned, u1);
    const double off = tol * factors[random() % 5] * (random() % 2 ? 1 : -1);
    a = DVector(a.x, a.y + off, a.z);
    if (random() % 2) std::swap(a, b);
    if (random() % 2) std::swap(first.a, first.b);
    const std::vector<LineSegment> in = random() % 2 ? std::vector<LineSegment>{first, {a, b}}
                                                     : std::vector<LineSegment>{{a, b}, first};
    const std::vector<EdgeLine> plainItems = ExpectEdgeSetAsPlain(in, mode, tol);
    (plainItems.empty() ? cancelled : plainItems.size() == 2 ? kept : other)++;
  }
  EXPECT_GT(cancelled, 100);
  EXPECT_GT(kept, 500);
  EXPECT_GT(other, 500);
}

TEST_F(NarrowedQueryTest, SegmentSetGivesThePiecesOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (double tol : kTolerances) {
      for (std::int32_t mode : {SegmentSet::kCancel, SegmentSet::kMerge}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol << " mode " << mode);
        const auto in = CrowdedLines(seed, 300, tol);
        EXPECT_LT(ExpectSegmentSetAsPlain(in, mode, tol).size(), 280u);
      }
    }
  }
}

// Spokes from one hub, most of them within a few degrees of the x axis so that their bucket is
// crowded while every spoke passes the hub's cell; each spoke in two or three overlapping or
// repeated pieces, some reversed.
std::vector<LineSegment> Spokes(unsigned seed, int n) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const DVector hub(2, 3, 1);
  std::vector<LineSegment> pieces;
  while (static_cast<int>(pieces.size()) < n) {
    const double a = random() % 4 == 0 ? M_PI * unit(random) : 0.05 * unit(random) + (random() % 2 ? M_PI : 0.0);
    const DVector dir(std::cos(a), std::sin(a), 0.0);
    const double length = 3 + 2 * unit(random), cut = length * (0.4 + 0.2 * unit(random));
    auto at = [&](double t) { return DVector(hub.x + t * dir.x, hub.y + t * dir.y, hub.z); };
    pieces.push_back({at(0), at(cut + 0.5)});
    pieces.push_back(random() % 2 ? LineSegment{at(length), at(cut)} : LineSegment{at(cut), at(length)});
    if (random() % 3 == 0) pieces.push_back(pieces[pieces.size() - 2]);
  }
  return pieces;
}

TEST_F(NarrowedQueryTest, SegmentSetAtAPointManySpokesShareGivesThePiecesOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    for (std::int32_t mode : {SegmentSet::kCancel, SegmentSet::kMerge}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
      const auto in = Spokes(seed, 600);
      SegmentSet set;
      set.mode = mode;
      set.tolerance = 0.001;
      std::vector<Segment> plainItems;
      for (const LineSegment& s : in) {
        set.Add(Segment::FromLineSegment(s));
        plainItems.push_back(Segment::FromLineSegment(s));
      }
      set.ResolveOverlaps();
      plain::ResolveSegments(plainItems, mode, 0.001);
      ExpectSameSegments(set.items, plainItems);
      EXPECT_LT(set.items.count, 560);
    }
  }
}

// A disc of long spokes and short rim pieces, its points rounded to quarters as a raster
// rounds them: where the rim runs along an axis many short pieces get one direction and crowd a
// bucket that a few long spokes share. Some spokes come in two overlapping pieces, some with a
// short piece on them by the rim, some rim pieces twice or reversed.
std::vector<LineSegment> RoundedDisc(unsigned seed, int rim) {
  std::mt19937 random(seed);
  auto rounded = [](double v) { return std::round(v * 4) / 4; };
  const DVector hub(40, 30, 2);
  auto at = [&](int k) {
    const double a = 2 * M_PI * k / rim;
    return DVector(rounded(hub.x + 20 * std::cos(a)), rounded(hub.y + 20 * std::sin(a)), hub.z);
  };
  std::vector<LineSegment> pieces;
  for (int k = 0; k < rim; ++k) {
    LineSegment piece{at(k), at(k + 1)};
    if (random() % 2) std::swap(piece.a, piece.b);
    pieces.push_back(piece);
    if (random() % 5 == 0) pieces.push_back(piece);
    if (k % 3 != 0) continue;
    const DVector end = at(k), mid((hub.x + end.x) / 2, (hub.y + end.y) / 2, hub.z);
    if (random() % 2) {
      pieces.push_back({hub, end});
    } else {
      pieces.push_back({hub, DVector((mid.x + end.x) / 2, (mid.y + end.y) / 2, hub.z)});
      pieces.push_back({end, mid});
    }
    if (random() % 3 == 0) {  // a short piece on the spoke, near the rim
      const double t = 0.9 + 0.005 * (random() % 10);
      pieces.push_back({DVector(hub.x + t * (end.x - hub.x), hub.y + t * (end.y - hub.y), hub.z), end});
    }
  }
  std::shuffle(pieces.begin(), pieces.end(), random);
  return pieces;
}

TEST_F(NarrowedQueryTest, DiscOfSpokesAndRoundedRimGivesThePiecesOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    for (double tol : {1e-4, 0.02}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      const auto in = RoundedDisc(seed, 900);
      for (std::int32_t mode : {SegmentSet::kCancel, SegmentSet::kMerge}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ExpectEdgeSetAsPlain(in, mode, tol);
        ExpectSegmentSetAsPlain(in, mode, tol);
      }
      std::vector<Segment> plainSet;
      for (const LineSegment& s : in) plainSet.push_back(Segment::FromLineSegment(s));
      const auto q = RoundedDisc(seed + 10, 900);
      ExpectSameLines(Subtracted(in, q, tol), plain::Subtract(plainSet, q, tol));
    }
  }
}

TEST_F(NarrowedQueryTest, SubtractionGivesThePiecesOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (double tol : kTolerances) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      const auto setPieces = CrowdedLines(seed, 150, tol);
      const auto q = CrowdedLines(seed, 300, tol, seed + 100);
      std::vector<Segment> plainSet;
      for (const LineSegment& s : setPieces) plainSet.push_back(Segment::FromLineSegment(s));
      const std::vector<LineSegment> want = plain::Subtract(plainSet, q, tol);
      ExpectSameLines(Subtracted(setPieces, q, tol), want);
      EXPECT_NE(want.size(), q.size());
    }
  }
}

// Long parallel lines, each holed by short pieces of the set: every hole cuts a piece of the
// list in two, so a bucket that starts short enough to be read through grows crowded with the
// remainders, and is first read through the grid when most of its pieces came from cuts.
TEST_F(NarrowedQueryTest, SubtractionWhoseCutsCrowdABucketGivesThePiecesOfThePlainProcedure) {
  std::mt19937 random(5);
  const DVector dir = Normalize(DVector(1, 0.3, 0.1));
  for (double tol : {1e-5, 0.001}) {
    SCOPED_TRACE(testing::Message() << "tol " << tol);
    std::vector<LineSegment> q, holes;
    for (int line = 0; line < 20; ++line) {
      const DVector origin(0.1 * (line % 4), 0.5 * line, 0.2 * (line % 3));
      auto at = [&](double t) {
        return DVector(origin.x + t * dir.x, origin.y + t * dir.y, origin.z + t * dir.z);
      };
      q.push_back(line % 2 ? LineSegment{at(0), at(40)} : LineSegment{at(40), at(0)});
      for (int hole = 0; hole < 8; ++hole) {
        const double t = 5.0 * hole + 1 + 0.5 * static_cast<int>(random() % 6);
        holes.push_back(random() % 2 ? LineSegment{at(t), at(t + 1)}
                                     : LineSegment{at(t + 1), at(t)});
      }
    }
    std::shuffle(holes.begin(), holes.end(), random);
    std::vector<Segment> plainSet;
    for (const LineSegment& s : holes) plainSet.push_back(Segment::FromLineSegment(s));
    const std::vector<LineSegment> want = plain::Subtract(plainSet, q, tol);
    ExpectSameLines(Subtracted(holes, q, tol), want);
    EXPECT_EQ(want.size(), q.size() * 9);
  }
}

TEST_F(NarrowedQueryTest, JoinerGivesThePiecesOfThePlainProcedure) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<Point4> fixed;
    const std::vector<BSPEdge> in = CrowdedChains(seed, 400, fixed);
    Stack<BSPEdge> pieces;
    for (const BSPEdge& e : in) pieces.Push(e);
    Stack<Point4> fixedPoints;
    for (const Point4& p : fixed) fixedPoints.Push(p);
    JoinLineFragments(pieces, fixedPoints);
    const std::vector<BSPEdge> want = plain::Join(in, fixed);
    ExpectSameEdges(pieces, want);
    EXPECT_LT(want.size(), in.size() * 3 / 4);  // much of it joins
    EXPECT_GT(fixed.size(), 16u);                // enough fixed points to be filed by position
  }
}

// The merging's common input: the pieces of one polygon's edges with its corners fixed. Some
// polygons keep every edge whole, so no end is free and nothing may change; in the others some
// edges come in two or three collinear pieces that must join again.
TEST_F(NarrowedQueryTest, JoinerOnPolygonEdgesGivesThePiecesOfThePlainProcedure) {
  std::mt19937 random(21);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), cut(0.1, 0.9);
  int untouched = 0, joined = 0;
  for (int polygon = 0; polygon < 300; ++polygon) {
    SCOPED_TRACE(testing::Message() << "polygon " << polygon);
    const int n = 3 + static_cast<int>(random() % 2);
    std::vector<Point4> corners;
    for (int k = 0; k < n; ++k) corners.push_back(Point4::Make(unit(random), unit(random), unit(random), 1));
    const bool whole = polygon % 3 != 0;
    std::vector<BSPEdge> in;
    for (int k = 0; k < n; ++k) {
      const Point4 &a = corners[k], &b = corners[(k + 1) % n];
      std::vector<double> at = {0.0, 1.0};
      if (!whole && random() % 2) at.insert(at.begin() + 1, cut(random));
      for (size_t j = 0; j + 1 < at.size(); ++j) {
        auto along = [&](double t) {
          return Point4::Make(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1);
        };
        BSPEdge e;
        e.from = along(at[j]);
        e.to = along(at[j + 1]);
        e.flags = EdgeSource | (random() % 2 ? EdgeHard : 0);
        in.push_back(e);
      }
    }
    std::shuffle(in.begin(), in.end(), random);
    Stack<BSPEdge> pieces;
    for (const BSPEdge& e : in) pieces.Push(e);
    Stack<Point4> fixedPoints;
    for (const Point4& p : corners) fixedPoints.Push(p);
    JoinLineFragments(pieces, fixedPoints);
    const std::vector<BSPEdge> want = plain::Join(in, corners);
    ExpectSameEdges(pieces, want);
    (want.size() == in.size() ? untouched : joined)++;
  }
  EXPECT_GT(untouched, 100);
  EXPECT_GT(joined, 30);
}

// Pieces with ends that are not finite, or absurdly far out, take part in nothing and harm
// nothing: the sets and the joiner still resolve the ordinary pieces around them.
TEST_F(NarrowedQueryTest, PiecesOutsideTheFiniteRangeDisturbNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<LineSegment> in = CrowdedLines(9, 200, 1e-5);
  const std::vector<LineSegment> bad = {
      {{nan, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {inf, 0, 0}}, {{-inf, 1, 1}, {inf, 1, 1}},
      {{1e300, 0, 0}, {-1e300, 0, 0}}, {{1e300, 1e300, 1e300}, {1e300, 1e300, 1.0000001e300}}};
  for (size_t k = 0; k < bad.size(); ++k) in.insert(in.begin() + 37 * k, bad[k]);
  for (std::int32_t mode : {SegmentSet::kCancel, SegmentSet::kMerge}) {
    Stack<int> ids;
    const Stack<LineSegment> edges = EdgeResult(in, mode, 1e-5, ids);
    EXPECT_GT(edges.count, 0);
    const Stack<LineSegment> segments = SegmentResult(in, mode, 1e-5);
    EXPECT_GT(segments.count, 0);
  }
  const Stack<LineSegment> left = Subtracted(in, in, 1e-5);
  EXPECT_LT(left.count, static_cast<int>(in.size()));

  Stack<BSPEdge> pieces;
  for (const LineSegment& s : in) {
    BSPEdge e;
    e.from = Point4::Make(s.a.x, s.a.y, s.a.z, 1);
    e.to = Point4::Make(s.b.x, s.b.y, s.b.z, 1);
    pieces.Push(e);
  }
  Stack<Point4> fixed;
  for (int k = 0; k < 40; ++k) fixed.Push(Point4::Make(k % 2 ? nan : 1e300, 0, 0, 1));
  JoinLineFragments(pieces, fixed);
  EXPECT_GT(pieces.count, 0);
  EXPECT_LE(pieces.count, static_cast<int>(in.size()));
}

}  // namespace
