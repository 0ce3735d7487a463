#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bsp/BSPPolySort.h"
#include "tests/bsp/BeamTreeFixture.h"

// The beam tree takes shortcuts through its walk (a polygon inside a whole beam skips the
// piece list, for one). Its results must not change by a single bit: here a plain beam tree,
// written step by step from the procedure with nothing taken from the tree code, runs the same
// scenes, and both must agree on every mark, every occluder list in its order, every visible
// piece in its order with its corners, flags and beam planes, and the beam planes the second
// pass writes into the occluders.
namespace beamtree {
namespace {

constexpr double kEps = 1e-4;
constexpr int kDepthLimit = 100;

// ---- The plain procedure ----

// Edges lying in the plane within eps, both ends looked at anew, take it (side -1) or its
// negation (side 1).
void PlainMark(BSPPolygon& p, const Point4& plane, int side) {
  const Point4 stored =
      side == -1 ? plane : Point4::Make(-plane.x, -plane.y, -plane.z, -plane.w);
  auto value = [&](const Point4& q) {
    return plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
  };
  for (int k = 0; k < p.edges.count; ++k) {
    BSPEdge& e = p.edges.data[k];
    const double u = value(e.from), v = value(e.to);
    if (std::abs(u) <= kEps && std::abs(v) <= kEps) e.beamPlane = stored;
  }
}

struct PlainNode;

struct PlainPlane {
  Point4 plane;
  std::unique_ptr<PlainNode> outside;
};

struct PlainNode {
  BSPPolygon polygon;
  std::vector<PlainPlane> planes;
  std::unique_ptr<PlainNode> front;
};

struct PlainPending {
  PlainNode* node;
  BSPPolygon polygon;
};

class PlainTree {
 public:
  explicit PlainTree(BSPView& view) : view_(view) {}

  // Pass 1: every polygon, largest projected area first, turned to face the eye.
  void FirstPass(std::vector<BSPPolygon>& clipped) {
    std::vector<BSPSortEntry> entries;
    for (BSPPolygon& p : clipped) entries.push_back({&p, view_.ProjectedArea(p)});
    BSPPolySort().Sort(entries.data(), static_cast<std::int32_t>(entries.size()));
    for (const BSPSortEntry& entry : entries) {
      BSPPolygon p(*entry.polygon);
      const Point4& n = p.plane;
      const Point4& eye = view_.eye;
      if (n.x * eye.x + n.y * eye.y + n.z * eye.z + n.w < 0) p.Flip();
      Insert(root_, p, 0, true, nullptr);
      Drain(true, nullptr);
    }
    root_.reset();
  }

  // Pass 2 of one source polygon: its occluders, then c, into a fresh tree.
  void RenderWithOccluders(BSPPolygon& source, BSPPolygon& c, Stack<BSPPolygon>& out) {
    root_.reset();
    std::vector<BSPSortEntry> entries;
    for (int k = 0; k < source.occluders.count; ++k)
      entries.push_back({source.occluders.data[k], view_.ProjectedArea(*source.occluders.data[k])});
    BSPPolySort().Sort(entries.data(), static_cast<std::int32_t>(entries.size()));
    for (const BSPSortEntry& entry : entries) {
      Insert(root_, *entry.polygon, 0, false, nullptr);
      Drain(false, nullptr);
    }
    Insert(root_, c, 0, false, &out);
    Drain(false, &out);
    root_.reset();
  }

  int deferred = 0;  // how often the depth limit was reached

 private:
  static void Mark(const BSPPolygon& x) {
    if (x.owner && x.owner->overlapped) {
      EXPECT_TRUE(x.owner->overlapped->Select(x.index));
    }
  }
  static void AddOccluder(BSPPolygon* to, BSPPolygon* q) {
    if (!q) return;
    for (int k = to->occluders.count; k-- > 0;)
      if (to->occluders.data[k] == q) return;
    to->occluders.Push(q);
  }
  static void Hides(const BSPPolygon& x, const BSPPolygon& y) {  // y may hide x
    Mark(x);
    if (x.source) AddOccluder(x.source, y.source);
  }

  void Insert(std::unique_ptr<PlainNode>& link, BSPPolygon& p, int depth, bool first,
              Stack<BSPPolygon>* out) {
    if (!link) {
      if (!first && out) out->Push(p);
      link = std::make_unique<PlainNode>();
      link->polygon = p;
      for (int k = 0; k < p.edges.count; ++k) link->planes.push_back({p.edges.data[k].beamPlane, nullptr});
      return;
    }
    if (depth > kDepthLimit) {
      ++deferred;
      pending_.push_back({link.get(), p});
      return;
    }
    NodePass(*link, p, depth + 1, first, out);
  }

  void Drain(bool first, Stack<BSPPolygon>* out) {
    while (!pending_.empty()) {
      PlainPending item = pending_.back();
      pending_.pop_back();
      NodePass(*item.node, item.polygon, 0, first, out);
    }
  }

  void EdgePass(PlainNode& node, BSPPolygon& p, std::vector<BSPPolygon>& inner, size_t e, int depth,
                bool first, Stack<BSPPolygon>* out) {
    for (; e < node.planes.size(); ++e) {
      const Point4 plane = node.planes[e].plane;
      const int side = p.Classify(plane, kEps);
      if (side == -1) {
        if (first || !out) PlainMark(p, plane, -1);
        continue;
      }
      if (side == 1) {
        if (first || !out) PlainMark(p, plane, 1);
        Insert(node.planes[e].outside, p, depth, first, out);
        return;
      }
      if (side == 2) {
        BSPPolygon back, front;
        p.Split(plane, back, front, view_, 1, kEps);
        if (back.edges.count > 0) EdgePass(node, back, inner, e + 1, depth, first, out);
        if (front.edges.count > 0) Insert(node.planes[e].outside, front, depth, first, out);
        return;
      }
      if (first) {
        Hides(p, node.polygon);
      } else {
        Insert(node.planes[e].outside, p, depth, first, out);
      }
      return;
    }
    inner.push_back(p);
  }

  void NodePass(PlainNode& node, BSPPolygon& p, int depth, bool first, Stack<BSPPolygon>* out) {
    std::vector<BSPPolygon> inner;
    EdgePass(node, p, inner, 0, depth, first, out);
    for (BSPPolygon& q : inner) {
      const int side = q.Classify(node.polygon.plane, kEps);
      if (first) {
        if (side == 0) {
          Hides(p, node.polygon);
          Hides(node.polygon, p);
          Insert(node.front, q, depth, first, out);
        } else if (side == -1) {
          Hides(p, node.polygon);
        } else if (side == 1) {
          Insert(node.front, q, depth, first, out);
          Hides(node.polygon, p);
        } else {
          BSPPolygon back, front;
          q.Split(node.polygon.plane, back, front, view_, 0, kEps);
          if (front.edges.count > 0) Insert(node.front, front, depth, first, out);
          Hides(p, node.polygon);
          Hides(node.polygon, p);
        }
        continue;
      }
      if (side == 0) {
        const BSPPolygon& n = node.polygon;
        const bool earlier = q.owner && n.owner &&
                             (q.owner->index != n.owner->index ? q.owner->index < n.owner->index
                                                               : q.index < n.index);
        if (earlier) Insert(node.front, q, depth, first, out);
      } else if (side == 1) {
        Insert(node.front, q, depth, first, out);
      } else if (side == 2) {
        BSPPolygon back, front;
        const int r = q.Split(node.polygon.plane, back, front, view_, 0, kEps);
        if ((r == 1 || r == 2) && front.edges.count > 0) Insert(node.front, front, depth, first, out);
      }
    }
  }

  BSPView& view_;
  std::unique_ptr<PlainNode> root_;
  std::vector<PlainPending> pending_;
};

// ---- Scenes ----

// One frame's objects, made the same way each time for a seed.
class Scene {
 public:
  explicit Scene(BSPView& view) : view_(view) {}
  ~Scene() {
    for (int i = 0; i < list.count; ++i) delete list.data[i];  // with their polygons
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Random triangles and quads tilted every way at overlapping depths, some with a coplanar
  // partner shifted within their plane; a tilted grid of quads sharing edges; and a whole torus
  // (both halves, each face turned to the eye), which folds over itself; and a row of strips
  // that makes a deep tree.
  void Make(unsigned seed, int torusRing, int torusPipe) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 3; ++i) list.Push(NewObject(i));
    for (int k = 0; k < 90; ++k) {
      const double z = 6 + 3 * u(random);
      const double cx = u(random) * 0.7 * z, cy = u(random) * 0.7 * z;
      const double r = (0.15 + 0.35 * std::abs(u(random))) * z;
      const double t = u(random) * M_PI, tiltX = 0.8 * u(random), tiltY = 0.8 * u(random);
      const int n = k % 2 == 0 ? 3 : 4;
      std::vector<Point4> corners;
      for (int j = 0; j < n; ++j) {
        const double dx = r * std::cos(t + 2 * M_PI * j / n), dy = r * std::sin(t + 2 * M_PI * j / n);
        corners.push_back(P(cx + dx, cy + dy, z + tiltX * dx + tiltY * dy));
      }
      Add(list.data[k % 3], corners);
      if (k % 15 == 0) {
        std::vector<Point4> moved;
        const double sx = 0.3 * r, sy = 0.2 * r;
        for (const Point4& c : corners) moved.push_back(P(c.x + sx, c.y + sy, c.z + tiltX * sx + tiltY * sy));
        Add(list.data[(k + 1) % 3], moved);
      }
    }
    const double tiltX = 0.5 * u(random), tiltY = 0.5 * u(random);
    for (int gy = 0; gy < 12; ++gy)
      for (int gx = 0; gx < 12; ++gx) {
        const double x0 = -4 + 0.5 * gx, y0 = -4 + 0.5 * gy, x1 = x0 + 0.5, y1 = y0 + 0.5;
        auto at = [&](double x, double y) { return P(x, y, 8 + tiltX * x + tiltY * y); };
        Add(list.data[2], {at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0)});
      }
    // A row of strips, each a little narrower than the one before: they enter the tree left to
    // right, each outside the beams of all before it, so the walks grow past the depth limit.
    // They lie apart from the rest, whose beams would cut the row into short runs.
    double x = -6;
    for (int k = 0; k < 160; ++k) {
      const double w = 0.06 * (1 - k / 400.0);
      Add(list.data[k % 3], Rect(x, 30, x + w, 31.5, 7));
      x += w;
    }
    BSPPolyObj* torus = NewObject(3);
    list.Push(torus);
    const double tilt = (20 + 30 * u(random)) * M_PI / 180, cz = 9;
    auto point = [&](int i, int j) {
      const double a = 2 * M_PI * i / torusRing, b = 2 * M_PI * j / torusPipe;
      const double x = (2 + 0.8 * std::cos(b)) * std::cos(a), z = (2 + 0.8 * std::cos(b)) * std::sin(a);
      const double y = 0.8 * std::sin(b);
      return P(x, y * std::cos(tilt) - z * std::sin(tilt), cz + y * std::sin(tilt) + z * std::cos(tilt));
    };
    for (int i = 0; i < torusRing; ++i)
      for (int j = 0; j < torusPipe; ++j) Add(torus, {point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j)});
  }

  // The copies the first pass takes.
  std::vector<BSPPolygon> Copies() const {
    std::vector<BSPPolygon> copies;
    for (int i = 0; i < list.count; ++i)
      for (int k = 0; k < list.data[i]->polygons.count; ++k) {
        BSPPolygon copy(*list.data[i]->polygons.data[k]);
        copy.source = list.data[i]->polygons.data[k];
        copies.push_back(copy);
      }
    return copies;
  }

  BSPObjectList list;

 private:
  BSPPolyObj* NewObject(int index) {
    BSPPolyObj* object = new BSPPolyObj(nullptr, settings_);
    object->index = index;
    return object;
  }

  // A face turned to the eye, its edges with planes shared with their neighbours.
  void Add(BSPPolyObj* object, const std::vector<Point4>& corners) {
    BSPPolygon p = PolygonThrough(corners);
    if (!view_.IsEyeInFront(p.plane)) p.Flip();
    SetSharedEdgePlanes(p, view_);
    p.owner = object;
    p.index = object->polygons.count;
    void* block = HostAlloc(sizeof(BSPPolygon));
    ASSERT_NE(block, nullptr);
    object->polygons.Push(::new (block) BSPPolygon(p));
  }

  BSPView& view_;
  ExportSettings settings_;
};

// ---- Comparison ----

bool SameBits(const Point4& a, const Point4& b) { return std::memcmp(&a, &b, sizeof(Point4)) == 0; }

std::string SamePolygon(const BSPPolygon& a, const BSPPolygon& b) {
  if ((a.owner ? a.owner->index : -1) != (b.owner ? b.owner->index : -1) || a.index != b.index)
    return "owner or index";
  if (!SameBits(a.plane, b.plane)) return "plane";
  if (a.edges.count != b.edges.count) return "edge count";
  for (int k = 0; k < a.edges.count; ++k) {
    const BSPEdge& x = a.edges.data[k];
    const BSPEdge& y = b.edges.data[k];
    if (!SameBits(x.from, y.from) || !SameBits(x.to, y.to)) return "corner of edge " + std::to_string(k);
    if (x.flags != y.flags) return "flags of edge " + std::to_string(k);
    if (!SameBits(x.beamPlane, y.beamPlane)) return "beam plane of edge " + std::to_string(k);
  }
  return "";
}

class BeamTreeSameness : public BeamTreeTest {
 protected:
  void SetUp() override {
    BeamTreeTest::SetUp();
    view.scale = 500;
  }

  static void ExpectSameFirstPass(const Scene& tree, const Scene& plain, unsigned seed) {
    for (int i = 0; i < tree.list.count; ++i)
      for (int k = 0; k < tree.list.data[i]->polygons.count; ++k) {
        const BSPPolygon& a = *tree.list.data[i]->polygons.data[k];
        const BSPPolygon& b = *plain.list.data[i]->polygons.data[k];
        ASSERT_EQ(Marked(a), Marked(b)) << "seed " << seed << " mark of " << i << "/" << k;
        ASSERT_EQ(a.occluders.count, b.occluders.count) << "seed " << seed << " occluders of " << i << "/" << k;
        for (int j = 0; j < a.occluders.count; ++j) {
          ASSERT_EQ(a.occluders.data[j]->owner->index, b.occluders.data[j]->owner->index) << "seed " << seed;
          ASSERT_EQ(a.occluders.data[j]->index, b.occluders.data[j]->index)
              << "seed " << seed << " occluder " << j << " of " << i << "/" << k;
        }
      }
  }

  static void ExpectSameSecondPass(const Scene& tree, const Scene& plain, unsigned seed) {
    for (int i = 0; i < tree.list.count; ++i) {
      const Stack<BSPPolygon>& a = tree.list.data[i]->visible;
      const Stack<BSPPolygon>& b = plain.list.data[i]->visible;
      ASSERT_EQ(a.count, b.count) << "seed " << seed << " pieces of object " << i;
      for (int k = 0; k < a.count; ++k)
        ASSERT_EQ(SamePolygon(a.data[k], b.data[k]), "") << "seed " << seed << " piece " << k << " of object " << i;
      for (int k = 0; k < tree.list.data[i]->polygons.count; ++k)
        ASSERT_EQ(SamePolygon(*tree.list.data[i]->polygons.data[k], *plain.list.data[i]->polygons.data[k]), "")
            << "seed " << seed << " source polygon " << k << " of object " << i;
    }
  }

  // The second pass of the plain procedure for every object, in list order.
  void PlainSecondPass(PlainTree& plain, Scene& scene) {
    for (int i = 0; i < scene.list.count; ++i) {
      BSPPolyObj* object = scene.list.data[i];
      for (int k = 0; k < object->polygons.count; ++k) {
        BSPPolygon& polygon = *object->polygons.data[k];
        BSPPolygon clipped;
        if (view.ClipToFrustum(polygon, clipped, 1)) {
          if (!object->overlapped || object->overlapped->IsSelected(polygon.index))
            plain.RenderWithOccluders(polygon, clipped, object->visible);
          else
            object->visible.Push(clipped);
        }
        polygon.occluders.Clear();
      }
    }
  }
};

TEST_F(BeamTreeSameness, TreeAgreesWithThePlainProcedureOnRandomScenes) {
  struct Case {
    unsigned seed;
    int ring, pipe;
  } cases[] = {{1, 24, 12}, {2, 30, 10}, {3, 40, 16}, {4, 16, 8}, {5, 48, 20}, {6, 36, 14}};
  int deferred = 0, hidden = 0;
  for (const Case& c : cases) {
    Scene tree(view), plain(view);
    tree.Make(c.seed, c.ring, c.pipe);
    plain.Make(c.seed, c.ring, c.pipe);
    if (HasFatalFailure()) return;

    Stack<BSPPolygon> clipped;
    for (const BSPPolygon& p : tree.Copies()) clipped.Push(p);
    BSPTree root;
    BuildBeamTree(root, clipped, &view);
    PlainTree reference(view);
    std::vector<BSPPolygon> copies = plain.Copies();
    reference.FirstPass(copies);
    ExpectSameFirstPass(tree, plain, c.seed);
    if (HasFatalFailure()) return;
    for (int i = 0; i < plain.list.count; ++i)
      for (int k = 0; k < plain.list.data[i]->polygons.count; ++k)
        hidden += Marked(*plain.list.data[i]->polygons.data[k]);

    view.CollectVisible(root, tree.list);
    PlainSecondPass(reference, plain);
    ExpectSameSecondPass(tree, plain, c.seed);
    if (HasFatalFailure()) return;
    deferred += reference.deferred;
    EXPECT_TRUE(Console().empty()) << "seed " << c.seed;
  }
  // The scenes reach the cases that matter: polygons found hidden, and walks deep enough to
  // be deferred at the depth limit.
  EXPECT_GT(hidden, 100);
  EXPECT_GT(deferred, 0);
}


// The tree's step at one plane skips the look at the edges when the bounding sphere is clear of
// the plane by more than eps, looks at them only when a corner lies within eps, and takes an
// edge's end value from the next edge's start. It must mark exactly the edges that Classify
// followed by the plain mark marks (MarkEdgesOnPlane too), and the walk's inline step must settle
// only what the full step settles without marks: here polygons of every size and distance, some
// with a gap in their loop, meet planes through or near one of their edges or corners, at
// distances around eps on either side.
struct V {
  double x, y, z;
  V operator+(const V& o) const { return {x + o.x, y + o.y, z + o.z}; }
  V operator-(const V& o) const { return {x - o.x, y - o.y, z - o.z}; }
  V operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(const V& o) const { return x * o.x + y * o.y + z * o.z; }
  V Cross(const V& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  V Unit() const { return *this * (1 / std::sqrt(Dot(*this))); }
};

class BeamTreeShortcuts : public BeamTreeTest {};

TEST_F(BeamTreeShortcuts, ClassifyAndMarkAgreesWithClassifyThenMark) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-1, 1);
  auto any = [&] { return V{u(random), u(random), u(random)}.Unit(); };
  const double offsets[] = {0,    kEps,  -kEps, kEps * (1 + 1e-12), kEps * (1 - 1e-12),
                            kEps * (1 + 1e-9), kEps * 1.5, kEps * 3, 1e-13,
                            -kEps * (1 + 1e-12), 1e-3};
  int marked = 0, bySphere = 0, markedBySphere = 0, settledInline = 0;
  for (int round = 0; round < 3000; ++round) {
    // Polygons smaller than eps can lie within eps of a plane that their sphere is clear of.
    const double size = std::pow(10.0, -7 + 10 * std::abs(u(random)));
    const double far = std::pow(10.0, 4 * std::abs(u(random)));
    const V c{far * u(random), far * u(random), far * u(random)};
    const V a = any(), b = a.Cross(any()).Unit(), axis = a.Cross(b);
    const int n = 3 + round % 4;
    std::vector<Point4> corners;
    std::vector<V> q;
    for (int j = 0; j < n; ++j) {
      const double t = 2 * M_PI * j / n + 0.3 * u(random) / n;
      q.push_back(c + a * (size * std::cos(t)) + b * (size * std::sin(t)));
      corners.push_back(P(q.back().x, q.back().y, q.back().z));
    }
    BSPPolygon polygon = PolygonThrough(corners);
    // Every fifth polygon's first edge ends short of the second's start, a little toward the
    // centre (so still within the bounding sphere).
    if (round % 5 == 0) {
      Point4& end = polygon.edges.data[0].to;
      end = Point4::Make(end.x + (polygon.centre.x - end.x) * 1e-3,
                         end.y + (polygon.centre.y - end.y) * 1e-3,
                         end.z + (polygon.centre.z - end.z) * 1e-3, end.w);
    }
    const V centre{polygon.centre.x, polygon.centre.y, polygon.centre.z};
    const V& qj = q[round % n];
    const V along = (q[(round + 1) % n] - qj).Unit();
    const V inward = ((centre - qj) - along * (centre - qj).Dot(along)).Unit();
    // Normals: from a corner toward the centre; across edge j, in the polygon's plane and tilted
    // out of it; and any direction. Each plane lies at the offset from corner j.
    const V normals[] = {(centre - qj).Unit(), inward, (inward + axis * u(random)).Unit(), any()};
    for (const V& normal : normals)
      for (const double offset : offsets)
        for (const double sign : {1.0, -1.0}) {
          const V m = normal * sign;
          const Point4 plane = Point4::Make(m.x, m.y, m.z, sign * offset - m.Dot(qj));
          const Point4 negated = Point4::Make(-plane.x, -plane.y, -plane.z, -plane.w);
          BSPPolygon shortcut(polygon), plain(polygon), viaMark(polygon);
          const std::int8_t side = shortcut.ClassifyAndMark(plane, kEps, true);
          const std::int8_t expected = plain.Classify(plane, kEps);
          if (expected == 1 || expected == -1) {
            PlainMark(plain, plane, expected);
            viaMark.MarkEdgesOnPlane(plane, expected, kEps);
          }
          ASSERT_EQ(side, expected) << round;
          ASSERT_EQ(SamePolygon(shortcut, plain), "") << round << " offset " << offset;
          ASSERT_EQ(SamePolygon(viaMark, plain), "") << round << " offset " << offset;
          // The inline step: a value at the centre beyond the clear distance settles the side,
          // and then the full step must give that side and mark nothing.
          const double s = m.x * polygon.centre.x + m.y * polygon.centre.y +
                           m.z * polygon.centre.z + plane.w * polygon.centre.w;
          const double clear = polygon.ClearDistance(kEps, std::abs(plane.w));
          if (std::abs(s) > clear) {
            ASSERT_EQ(s > 0 ? 1 : -1, expected) << round;
            ASSERT_EQ(SamePolygon(polygon, plain), "") << round << " offset " << offset;
          }
          settledInline += std::abs(s) > clear;
          int edgesMarked = 0;
          for (int k = 0; k < plain.edges.count; ++k)
            edgesMarked += SameBits(plain.edges.data[k].beamPlane, plane) ||
                           SameBits(plain.edges.data[k].beamPlane, negated);
          const bool sphere = std::abs(m.Dot(centre) + plane.w) > polygon.radius;
          marked += edgesMarked;
          bySphere += sphere;
          markedBySphere += sphere && edgesMarked > 0;
        }
  }
  // Every way through the step is taken often: edges marked, polygons settled by the sphere, and
  // among those, polygons whose edges still lie in the plane.
  EXPECT_GT(marked, 1000);
  EXPECT_GT(bySphere, 10000);
  EXPECT_GT(markedBySphere, 100);
  EXPECT_GT(settledInline, 10000);
}

}  // namespace
}  // namespace beamtree
