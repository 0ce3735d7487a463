// The face net keeps no edge lines and no piece lists of its own: it marks where each piece of
// the caller's lists was filed, and it skips the segment set where the answer is plain (nothing
// on one side, or one piece taken away whole by the other). Its lines must not change by a bit:
// here a plain net, written step by step from the procedure, with edge lines and piece lists
// per face and the set run for every shared edge, collects from the same random nets, and both
// must agree on every line, in order, and on the colour groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bsp/ObjNetz.h"
#include "host/HostAdjacency.h"
#include "host/HostObject.h"
#include "lines/SegmentSet.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// Tolerance for an end of a piece to count as on a face edge when pieces are filed.
constexpr double kOnEdge = 0.0001;
// Tolerance of the segment set when a face's edge pieces are taken away by its neighbour's.
constexpr double kShared = 0.0005;

// ---- The plain procedure ----

struct PlainFace {
  // 0 for a degenerate polygon whose first two corners repeat, so such a face files no edge
  // pieces; 3 when the last two corners repeat; otherwise 4.
  int edgeCount = 0;
  int polygonIndex = 0;
  RGBA colour;
  // Edge k runs from corner k to the next corner, and the last edge runs back to corner 0.
  EdgeLine edges[4];
  // Pieces without the source flag, kept whole whatever other flags they carry.
  std::vector<BSPEdge> innerLines;
  // Source pieces, filed under the edge they lie on.
  std::vector<BSPEdge> edgeLines[4];
  // Index of the face across edge k, or -1 when there is none.
  int neighbour[4] = {-1, -1, -1, -1};
};

// Compares alpha too, so the two reds of the random palette, which differ only in alpha, count as
// different colours.
bool Same(const RGBA& a, const RGBA& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class PlainNet {
 public:
  std::vector<PlainFace> faces;

  // Corners come four to a polygon from the polygon tag, neighbours from the host adjacency and
  // edge lines from the given points. Colours and piece lists are taken only for indices below the
  // polygon count, so extra lists are ignored. Degenerate faces get them too, but with an
  // edgeCount of 0 they drop their source pieces.
  void Build(const HostNodeData* object, const std::vector<RGBA>& colours,
             const std::vector<Point4>& points, const std::vector<std::vector<BSPEdge>>& pieces) {
    const int pointCount = HostObject::TagDataCount(object, kHostTagPoints);
    const int polygonCount = HostObject::TagDataCount(object, kHostTagPolygons);
    const auto* q = static_cast<const std::int32_t*>(HostObject::TagData(object, kHostTagPolygons));
    HostAdjacency adjacency;
    // A failed ASSERT here ends only Build, and faces is still empty at that point.
    ASSERT_TRUE(adjacency.Build(pointCount, q, polygonCount));
    faces.assign(polygonCount, PlainFace());
    for (int i = 0; i < polygonCount; ++i) {
      const int* c = q + 4 * i;
      if (c[0] == c[1]) continue;
      PlainFace& f = faces[i];
      f.edgeCount = c[2] == c[3] ? 3 : 4;
      f.polygonIndex = i;
      for (int k = 0; k < f.edgeCount; ++k) {
        const int a = c[k], b = k + 1 < f.edgeCount ? c[k + 1] : c[0];
        const int n = EdgeNeighbour(i, adjacency, a, b);
        // A neighbour index outside the polygons is treated as no neighbour.
        if (n >= 0 && n < polygonCount) f.neighbour[k] = n;
        f.edges[k] = EdgeLine::FromPoints(points[a], points[b], 0);
      }
    }
    for (int i = 0; i < polygonCount && i < static_cast<int>(colours.size()); ++i) faces[i].colour = colours[i];
    for (int i = 0; i < polygonCount && i < static_cast<int>(pieces.size()); ++i)
      for (const BSPEdge& piece : pieces[i]) File(faces[i], piece);
  }

  // Hard passes false for skipEmpty and Crease passes true; an empty edge list gives no lines
  // either way, so the two differ only in the flag they pick.
  std::vector<LineSegment> Hard() const { return Each(&PlainNet::Flagged, EdgeHard, false); }
  std::vector<LineSegment> Crease() const { return Each(&PlainNet::Flagged, EdgeCrease, true); }
  std::vector<LineSegment> Inner() const {
    std::vector<LineSegment> out;
    for (const PlainFace& f : faces)
      for (const BSPEdge& e : f.innerLines) out.push_back(e.ToLineSegment());
    return out;
  }

  // Colours are grouped in the order they are first met among the faces, and a face with no lines
  // starts no group. Each face's lines, inner lines first and then its edges in order, are
  // appended to its colour's group. Red, blue, red gives two groups, with both red faces' lines in
  // the first.
  std::vector<std::pair<RGBA, std::vector<LineSegment>>> ByColour() const {
    std::vector<std::pair<RGBA, std::vector<LineSegment>>> groups;
    for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
      std::vector<LineSegment> lines = SameColour(i);
      if (lines.empty()) continue;
      int g = static_cast<int>(groups.size()) - 1;
      while (g >= 0 && !Same(groups[g].first, faces[i].colour)) --g;
      if (g < 0) {
        groups.push_back({faces[i].colour, {}});
        g = static_cast<int>(groups.size()) - 1;
      }
      groups[g].second.insert(groups[g].second.end(), lines.begin(), lines.end());
    }
    return groups;
  }

 private:
  // True when p lies within kOnEdge of either end of e, or lies inside e by IsInside with that
  // tolerance.
  static bool EndOn(const DVector& p, const EdgeLine& e) {
    return ApproxEqual(p, e.A(), kOnEdge) || ApproxEqual(p, e.B(), kOnEdge) || e.IsInside(p, kOnEdge);
  }

  static void File(PlainFace& f, const BSPEdge& piece) {
    // A piece without the source flag is an inner line whether or not it is cut, and it is never
    // compared with the edges.
    if (!(piece.flags & EdgeSource)) {
      f.innerLines.push_back(piece);
      return;
    }
    const DVector a(piece.from.x, piece.from.y, piece.from.z), b(piece.to.x, piece.to.y, piece.to.z);
    // Of the edges both ends lie on within the tolerance, the one whose line the farther end
    // lies nearest to; the last such edge on a tie.
    int best = -1;
    double bestOffset = 0.0;
    for (int k = f.edgeCount - 1; k >= 0; --k) {
      if (!EndOn(a, f.edges[k]) || !EndOn(b, f.edges[k])) continue;
      const double offset = std::max(Length(f.edges[k].OffsetFromLine(a)), Length(f.edges[k].OffsetFromLine(b)));
      if (best < 0 || offset < bestOffset) {
        best = k;
        bestOffset = offset;
      }
    }
    // A source piece that lies on no edge is dropped.
    if (best >= 0) f.edgeLines[best].push_back(piece);
  }

  // Scans back from the last slot for the slot of face to whose neighbour is face from, and
  // returns -1 if there is none.
  int BackSlot(int from, int to) const {
    const PlainFace& f = faces[to];
    for (int k = f.edgeCount - 1; k >= 0; --k)
      if (f.neighbour[k] == from) return k;
    return -1;
  }

  // A flag of 0 takes every piece.
  static Stack<LineSegment> Pick(const std::vector<BSPEdge>& pieces, std::uint32_t flag) {
    Stack<LineSegment> s;
    for (const BSPEdge& e : pieces)
      if (flag == 0 || (e.flags & flag)) s.Push(e.ToLineSegment());
    return s;
  }

  // mine is taken by value, so SubtractFrom trims a copy and only the pieces that survive reach
  // out.
  static void Subtract(Stack<LineSegment> mine, const Stack<LineSegment>& theirs,
                       std::vector<LineSegment>& out) {
    SegmentSet set;
    set.tolerance = kShared;
    for (std::int32_t k = 0; k < theirs.count; ++k) set.Add(Segment::FromLineSegment(theirs.data[k]));
    set.SubtractFrom(mine);
    for (std::int32_t k = 0; k < mine.count; ++k) out.push_back(mine.data[k]);
  }

  static void Add(const Stack<LineSegment>& s, std::vector<LineSegment>& out) {
    for (std::int32_t k = 0; k < s.count; ++k) out.push_back(s.data[k]);
  }

  // Shared-edge rule: on an edge whose neighbour links back, only the face with the lower polygon
  // index takes away the neighbour's pieces of the same flag. The other face, and any face on an
  // outer edge, emits all its pieces. For faces 2 and 5, face 5 draws its whole stretch and face 2
  // only what face 5 leaves uncovered, so the shared stretch comes out once.
  void Flagged(int i, std::uint32_t flag, bool skipEmpty, std::vector<LineSegment>& out) const {
    const PlainFace& f = faces[i];
    for (int k = 0; k < f.edgeCount; ++k) {
      if (skipEmpty && f.edgeLines[k].empty()) continue;
      const int n = f.neighbour[k];
      const int slot = n >= 0 ? BackSlot(i, n) : -1;
      if (n < 0 || slot < 0 || f.polygonIndex >= faces[n].polygonIndex) {
        Add(Pick(f.edgeLines[k], flag), out);
        continue;
      }
      Subtract(Pick(f.edgeLines[k], flag), Pick(faces[n].edgeLines[slot], flag), out);
    }
  }

  // All inner lines come first, then each edge's pieces. Unlike the flag rule, both faces of a
  // same-coloured pair take away each other's pieces, so a border that both of them see vanishes
  // from both. Across different colours, or with no neighbour, every piece stays and the border is
  // drawn from each side.
  std::vector<LineSegment> SameColour(int i) const {
    const PlainFace& f = faces[i];
    std::vector<LineSegment> out;
    for (const BSPEdge& e : f.innerLines) out.push_back(e.ToLineSegment());
    for (int k = 0; k < f.edgeCount; ++k) {
      if (f.edgeLines[k].empty()) continue;
      const int n = f.neighbour[k];
      const int slot = n >= 0 ? BackSlot(i, n) : -1;
      // slot is -1 whenever n is, so faces[n] is read only for a real neighbour.
      if (slot < 0 || !Same(faces[n].colour, f.colour)) {
        Add(Pick(f.edgeLines[k], 0), out);
        continue;
      }
      Subtract(Pick(f.edgeLines[k], 0), Pick(faces[n].edgeLines[slot], 0), out);
    }
    return out;
  }

  // Runs a collector over the faces in index order, and the net's lines are compared in that same
  // order.
  std::vector<LineSegment> Each(void (PlainNet::*collect)(int, std::uint32_t, bool,
                                                          std::vector<LineSegment>&) const,
                                std::uint32_t flag, bool skipEmpty) const {
    std::vector<LineSegment> out;
    for (int i = 0; i < static_cast<int>(faces.size()); ++i) (this->*collect)(i, flag, skipEmpty, out);
    return out;
  }
};

// ---- Random nets ----

// A wavy grid of points cut into quads and triangles, some of them degenerate, in a few colours,
// with pieces along the polygon edges (whole, either way round, in parts, a little off, far off)
// and cut pieces inside; neighbours share their corner points, so their whole edges match.
struct RandomNet {
  // The scene text given to the host, with the same points and polygons as the fields below.
  std::string json;
  std::vector<Point4> points;
  std::vector<std::vector<int>> polygons;  // a, b, c, d
  std::vector<RGBA> colours;
  // One list per polygon, plus sometimes two more past the last polygon.
  std::vector<std::vector<BSPEdge>> pieces;

  explicit RandomNet(unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    // The grid has 3 to 7 points in each direction.
    const int nx = 3 + static_cast<int>(random() % 5), ny = 3 + static_cast<int>(random() % 5);
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x)
        points.push_back(Point4::Make(x + uniform(-0.2, 0.2), y + uniform(-0.2, 0.2), uniform(-0.5, 0.5), 1.0));
    auto at = [&](int x, int y) { return y * nx + x; };
    for (int y = 0; y + 1 < ny; ++y) {
      for (int x = 0; x + 1 < nx; ++x) {
        const int a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
        // One cell in twenty gives a degenerate quad whose first corner repeats. Of the rest, four
        // in ten are split into two triangles along a-c, and the others stay quads.
        if (chance(0.05)) {
          polygons.push_back({a, a, b, c});
        } else if (chance(0.4)) {
          polygons.push_back({a, b, c, c});
          polygons.push_back({a, c, d, d});
        } else {
          polygons.push_back({a, b, c, d});
        }
      }
    }
    // The first and third colours differ only in alpha.
    const RGBA palette[3] = {RGBA{200, 0, 0, 255}, RGBA{0, 0, 200, 255}, RGBA{200, 0, 0, 128}};
    for (size_t i = 0; i < polygons.size(); ++i) colours.push_back(palette[random() % 3]);
    // The last kind gives a source piece that is neither hard nor crease.
    const std::uint32_t kinds[4] = {EdgeHard, EdgeCrease, EdgeHard | EdgeCrease, 0};
    auto piece = [&](const Point4& from, const Point4& to, std::uint32_t flags) {
      BSPEdge e;
      e.from = from;
      e.to = to;
      e.flags = flags;
      return e;
    };
    auto along = [&](const Point4& p, const Point4& q, double t) {
      return Point4::Make(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z), 1.0);
    };
    // Past the polygons, the lists follow the triangle of points 0, 1 and 2; both nets must ignore
    // them.
    const int extra = chance(0.2) ? 2 : 0;  // lists for indices past the polygons
    pieces.resize(polygons.size() + extra);
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::vector<int> q = i < polygons.size() ? polygons[i] : std::vector<int>{0, 1, 2, 2};
      // A degenerate {a, a, b, c} has an n of 4, and its first edge has no length.
      const int n = q[2] == q[3] ? 3 : 4;
      std::vector<BSPEdge>& list = pieces[i];
      for (int k = 0; k < n; ++k) {
        const Point4 &p = points[q[k]], &r = points[q[(k + 1) % n]];
        const std::uint32_t flags = EdgeSource | kinds[random() % 4] | (chance(0.2) ? EdgeCut : 0);
        // Case 0 adds nothing, 1 and 2 the whole edge, 3 the edge reversed, 4 a middle stretch, 5
        // the edge in two parts, 6 a shifted copy and 7 a piece of no length.
        switch (random() % 8) {
          case 0: break;
          case 1: case 2: list.push_back(piece(p, r, flags)); break;
          case 3: list.push_back(piece(r, p, flags)); break;
          case 4: {
            const double t0 = uniform(0, 0.5), t1 = uniform(0.5, 1);
            list.push_back(piece(along(p, r, t0), along(p, r, t1), flags));
            break;
          }
          case 5: {
            const double t = uniform(0.2, 0.8);
            list.push_back(piece(p, along(p, r, t), flags));
            list.push_back(piece(along(p, r, t), r, flags));
            break;
          }
          case 6: {  // a little off the edge: within the tolerance or beyond it
            // 0.00003 is inside kOnEdge and 0.002 is outside it.
            const double off = chance(0.5) ? 0.00003 : 0.002;
            Point4 s = p, e = r;
            s.y += off;
            e.y += off;
            list.push_back(piece(s, e, flags));
            break;
          }
          default: list.push_back(piece(p, p, flags)); break;  // a piece of no length
        }
      }
      // Zero to two pieces along the diagonal from corner 0 to corner 2, with only the cut flag,
      // so they are filed as inner lines.
      const int cuts = static_cast<int>(random() % 3);
      for (int c = 0; c < cuts; ++c)
        list.push_back(piece(along(points[q[0]], points[q[2]], uniform(0, 0.5)),
                             along(points[q[0]], points[q[2]], uniform(0.5, 1)), EdgeCut));
    }
    json = R"({"type": "polygon", "name": "Net", "points": [)";
    for (size_t i = 0; i < points.size(); ++i) {
      char text[96];
      // %.17g writes each double so that it reads back to the same value, keeping the host's
      // points equal to points.
      std::snprintf(text, sizeof text, "%s[%.17g,%.17g,%.17g]", i ? "," : "", points[i].x, points[i].y, points[i].z);
      json += text;
    }
    json += R"(], "polygons": [)";
    for (size_t i = 0; i < polygons.size(); ++i) {
      const std::vector<int>& q = polygons[i];
      // A triangle is written with three indices, while a degenerate quad keeps all four because
      // its last two differ.
      json += (i ? ",[" : "[") + std::to_string(q[0]) + "," + std::to_string(q[1]) + "," +
              std::to_string(q[2]) + (q[2] == q[3] ? "" : "," + std::to_string(q[3])) + "]";
    }
    json += "]}";
  }
};

// Exact comparison with direction included, since the lines must match bit for bit.
bool SameSegment(const LineSegment& s, const LineSegment& t) {
  return s.a.x == t.a.x && s.a.y == t.a.y && s.a.z == t.a.z && s.b.x == t.b.x && s.b.y == t.b.y &&
         s.b.z == t.b.z;
}

// A failed ASSERT inside this helper returns only from the helper, so the test goes on to its next
// check after a mismatch.
void ExpectSameLines(const Stack<LineSegment>& got, const std::vector<LineSegment>& want,
                     const char* what, unsigned seed) {
  ASSERT_EQ(got.count, static_cast<std::int32_t>(want.size())) << what << ", seed " << seed;
  for (std::int32_t k = 0; k < got.count; ++k)
    ASSERT_TRUE(SameSegment(got.data[k], want[k])) << what << " line " << k << ", seed " << seed;
}

class ObjNetzSameness : public HostFixture {};

TEST_F(ObjNetzSameness, NetAgreesWithThePlainProcedureOnRandomNets) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const RandomNet random(seed);
    TestScene scene(SceneText(random.json));
    const HostNodeData* object = scene.Object("Net");
    ASSERT_NE(object, nullptr);

    // One polygon per colour, with index equal to position, so polygon i carries colour i.
    std::vector<BSPPolygon> polygons(random.colours.size());
    Stack<BSPPolygon*> list;
    for (size_t i = 0; i < polygons.size(); ++i) {
      polygons[i].index = static_cast<std::int32_t>(i);
      polygons[i].colour = random.colours[i];
      list.Push(&polygons[i]);
    }
    Stack<Point4> points;
    for (const Point4& p : random.points) points.Push(p);
    Stack<Stack<BSPEdge>> pieces;
    // The count is set first so that empty lists keep their place and list i stays with polygon i.
    pieces.SetCount(static_cast<std::int32_t>(random.pieces.size()));
    for (size_t i = 0; i < random.pieces.size(); ++i)
      for (const BSPEdge& e : random.pieces[i]) pieces.data[i].Push(e);

    ObjNetz net;
    net.Build(object, list, points, pieces);
    PlainNet plain;
    plain.Build(object, random.colours, random.points, random.pieces);

    Stack<LineSegment> hard, inner, crease;
    net.CollectHardLines(hard);
    net.CollectInnerLines(inner);
    net.CollectCreaseLines(crease);
    ExpectSameLines(hard, plain.Hard(), "hard", seed);
    ExpectSameLines(inner, plain.Inner(), "inner", seed);
    ExpectSameLines(crease, plain.Crease(), "crease", seed);

    Stack<ColorLineGroup> groups;
    net.CollectLinesByColor(groups);
    const auto want = plain.ByColour();
    // Groups must match in count and order, and each group in colour and lines.
    ASSERT_EQ(groups.count, static_cast<std::int32_t>(want.size())) << "seed " << seed;
    for (std::int32_t g = 0; g < groups.count; ++g) {
      EXPECT_TRUE(Same(groups.data[g].colour, want[g].first)) << "group " << g << ", seed " << seed;
      ExpectSameLines(groups.data[g].lines, want[g].second, "colour", seed);
    }
  }
  // Neither build may report anything for any seed.
  EXPECT_TRUE(Console().empty());
}

// The shortcut of the subtraction, against the subtraction it stands for: one piece of the set
// and one of the list, with the same ends or not, of every length down to none.
TEST_F(ObjNetzSameness, TakingAwayWholeAgreesWithTheSubtraction) {
  // A fixed seed gives the same rounds on every run.
  std::mt19937 random(7);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  int taken = 0;
  for (int round = 0; round < 4000; ++round) {
    // Scales cycle through 1e-6, 1e-3, 1 and 1e5, so segments range from far shorter than kShared
    // to far longer.
    const double scale = round % 4 == 0 ? 1e-6 : round % 4 == 1 ? 1e-3 : round % 4 == 2 ? 1.0 : 1e5;
    const DVector p(uniform(-1, 1) * scale, uniform(-1, 1) * scale, uniform(-1, 1) * scale);
    // Every 17th round the segment has no length.
    const DVector q = round % 17 == 0 ? p : DVector(uniform(-1, 1) * scale, uniform(-1, 1) * scale, uniform(-1, 1) * scale);
    const Segment g = Segment::FromPoints(p, q);
    // Odd rounds reverse f.
    Segment f = round % 2 ? Segment::FromPoints(q, p) : Segment::FromPoints(p, q);
    // Every fifth round moves f's far end by up to 1e-4 in x, which is less than kShared.
    if (round % 5 == 0) f = Segment::FromPoints(p, DVector(q.x + uniform(-1, 1) * 1e-4, q.y, q.z));
    Stack<LineSegment> list;
    list.Push(g.ToLineSegment());
    SegmentSet set;
    set.tolerance = kShared;
    set.Add(f);
    set.SubtractFrom(list);
    // Only one direction is checked: whenever TakesAwayWhole says yes, the subtraction must leave
    // nothing, and a no is never compared with the subtraction.
    const bool whole = SegmentSet::TakesAwayWhole(f, g, kShared);
    if (whole) {
      ++taken;
      EXPECT_EQ(list.count, 0) << "round " << round;
    }
  }
  // Ensures the shortcut fired often enough for the check to mean something.
  EXPECT_GT(taken, 1000);
}

}  // namespace
