// What the per-object output routines file in the frame's shape buckets, by style and line
// switches: kinds, fills, line colour and width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "bsp/ShapeBucketList.h"
#include "host/HostDocument.h"
#include "host/HostListNode.h"
#include "host/HostObject.h"
#include "host/HostView.h"
#include "plugin/ExportSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A cube seen from the corner, its six faces in two colours: a red body with a gold top.
const char* kScene = R"({"ravelinScene": 1, "view": {"editor": {"position": [0, 0, -10]}},
  "materials": [{"name": "Red", "color": {"color": [1, 0, 0]}},
                {"name": "Gold", "color": {"color": [1, 0.8, 0]}}],
  "objects": [{"type": "cube", "name": "Box", "size": [2, 2, 2], "rotation": [35, 25, 0],
    "tags": [{"type": "texture", "material": "Red"},
             {"type": "selection", "name": "Top", "polygons": [3]},
             {"type": "texture", "material": "Gold", "restriction": "Top"}]}]})";

struct Filed {
  std::int32_t kind;
  std::uint8_t fillRed, fillGreen;
};

using Emit = void (BSPPolyObj::*)(ShapeBucketList&);

// The keys of the buckets the routine filed, in bucket order, after the wire-frame pass put
// every polygon in view into the object's visible fragments.
std::vector<ShapeBucketKey> FiledKeys(Emit emit, std::int32_t outlines, std::int32_t creases,
                                      std::int32_t lineWidth) {
  TestScene scene(kScene);
  ExportSettings settings;
  settings.SetDefaults();
  settings.width = 400;
  settings.height = 300;
  settings.lineStyle.outlines = outlines;
  settings.lineStyle.creases = creases;
  settings.lineStyle.creaseAngle = 0.5f;
  settings.lineStyle.lineWidth = lineWidth;
  settings.lineStyle.lineColour = FVector(0.0f, 0.0f, 1.0f);
  settings.DeriveColours();
  HostDocumentData* polygonized = HostDocument::PolygonizedCopy(scene.document());
  std::vector<ShapeBucketKey> keys;
  if (!polygonized) return keys;
  BSPView view(settings.width, settings.height, &settings);
  view.SetCamera(HostView::EditorCamera(HostDocument::ActiveView(scene.document())));
  {
    BSPPolyObj object(HostDocument::FirstObject(polygonized), settings);
    Stack<BSPPolygon> built;
    object.BuildPolygons(built, &view);
    view.ClipAll(built);
    ShapeBucketList buckets(settings);
    (object.*emit)(buckets);
    for (std::int32_t i = 0; i < buckets.buckets.count; ++i) {
      keys.push_back(buckets.buckets.data[i].key);
      EXPECT_EQ(buckets.buckets.data[i].key.source, &object);
    }
  }
  HostListNode::Free(polygonized);
  return keys;
}

struct RoutineCase {
  const char* name;
  Emit emit;
  std::int32_t outlines, creases;
  std::vector<Filed> filed;  // kind and fill's red and green byte, in bucket order
};

void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

class OutputRoutines : public HostFixture, public ::testing::WithParamInterface<RoutineCase> {};

TEST_P(OutputRoutines, FileTheKindsOfTheStyleAndSwitches) {
  const RoutineCase& c = GetParam();
  const std::vector<ShapeBucketKey> keys = FiledKeys(c.emit, c.outlines, c.creases, 3);
  ASSERT_EQ(keys.size(), c.filed.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].kind, c.filed[i].kind) << "bucket " << i;
    EXPECT_EQ(keys[i].fillColour.r, c.filed[i].fillRed) << "bucket " << i;
    EXPECT_EQ(keys[i].fillColour.g, c.filed[i].fillGreen) << "bucket " << i;
    EXPECT_EQ(keys[i].lineColour.b, 255);
    EXPECT_EQ(keys[i].lineWidth, 60);  // 3 pixels
  }
}

constexpr std::uint8_t kGoldGreen = 204;

INSTANTIATE_TEST_SUITE_P(
    Styles, OutputRoutines,
    ::testing::Values(
        RoutineCase{"WireFrame", &BSPPolyObj::EmitOutlines, 1, 1, {{2, 255, 255}}},
        RoutineCase{"HiddenLinesOutlinesOff", &BSPPolyObj::EmitOutlinesAndInner, 0, 1, {{2, 255, 255}}},
        // Nothing hides anything here, so there are no inner lines, and an empty list files
        // nothing.
        RoutineCase{"HiddenLinesNothingHidden", &BSPPolyObj::EmitOutlinesAndInner, 1, 1, {{2, 255, 255}}},
        RoutineCase{"ColourLinesCreasesOn", &BSPPolyObj::EmitColorLines, 0, 1,
                    {{16, 255, 255}, {8, 255, 255}}},
        RoutineCase{"ColourLinesCreasesOff", &BSPPolyObj::EmitColorLines, 0, 0, {{16, 255, 255}}},
        RoutineCase{"FilledOutlinesOn", &BSPPolyObj::EmitFilled, 1, 0,
                    {{3, 255, 0}, {16, 255, 0}, {3, 255, kGoldGreen}, {16, 255, kGoldGreen}}},
        RoutineCase{"FilledOutlinesOff", &BSPPolyObj::EmitFilled, 0, 1,
                    {{1, 255, 0}, {1, 255, kGoldGreen}, {8, 255, 255}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFixture, ALineWidthOfZeroGivesTheThinnestLine) {
  const std::vector<ShapeBucketKey> keys = FiledKeys(&BSPPolyObj::EmitOutlines, 1, 1, 0);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].lineWidth, 1);
}

// The cuts that survive merging keep what they are: a cut along a plane through the eye stays
// marked as seen edge-on, one through another face does not; pieces of one kind that continue
// each other join, and the two kinds never join into one piece.
TEST_F(HostFixture, MergedCutsKeepWhetherTheyAreSeenEdgeOn) {
  auto cut = [](double x0, double x1, std::uint32_t flags) {
    BSPEdge e;
    e.from = Point4::Make(x0, 0, 5, 1);
    e.to = Point4::Make(x1, 0, 5, 1);
    e.flags = flags;
    return e;
  };
  const std::uint32_t seen = EdgeCut | EdgeViewCut;
  // Merging takes the cuts from the last piece to the first, and a piece joins what continues it
  // in that order: the middle one of three in a row would take over both others.
  Stack<BSPEdge> pieces;
  for (const BSPEdge& e : {cut(7, 8, 0), cut(5, 6, seen), cut(6, 5, EdgeCut),  // these two cancel
                           cut(2, 3, EdgeCut), cut(0, 1, seen), cut(1, 2, seen)})
    pieces.Push(e);
  ExportSettings settings;
  BSPPolyObj object(nullptr, settings);
  object.MergeFragments(pieces, Stack<Point4>());

  struct Want {
    double from, to;
    std::uint32_t flags;
  };
  std::vector<Want> got;
  for (std::int32_t i = 0; i < pieces.count; ++i) {
    double a = pieces.data[i].from.x, b = pieces.data[i].to.x;
    if (a > b) std::swap(a, b);
    got.push_back({a, b, pieces.data[i].flags});
  }
  std::sort(got.begin(), got.end(), [](const Want& p, const Want& q) { return p.from < q.from; });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].from, 0);
  EXPECT_EQ(got[0].to, 2);
  EXPECT_EQ(got[0].flags, seen);
  EXPECT_EQ(got[1].from, 2);
  EXPECT_EQ(got[1].to, 3);
  EXPECT_EQ(got[1].flags, EdgeCut);
  EXPECT_EQ(got[2].from, 7);
  EXPECT_EQ(got[2].flags, EdgeCut) << "a triangle's diagonal counts as a cut through a face";
}

// Cuts of the two kinds taking turns along one slanted line in depth, some of them reversed: each
// continues the next, but no two of one kind meet, so none joins and each keeps its kind.
TEST_F(HostFixture, MergedCutsTakingTurnsInOneRowStayApart) {
  auto cut = [](double t0, double t1, std::uint32_t flags) {
    BSPEdge e;
    e.from = Point4::Make(t0, 2 * t0, 5 + t0, 1);
    e.to = Point4::Make(t1, 2 * t1, 5 + t1, 1);
    e.flags = flags;
    return e;
  };
  const std::uint32_t seen = EdgeCut | EdgeViewCut;
  Stack<BSPEdge> pieces;
  for (const BSPEdge& e : {cut(1, 0, seen), cut(1, 2, EdgeCut), cut(2, 3, seen), cut(4, 3, EdgeCut)}) pieces.Push(e);
  ExportSettings settings;
  BSPPolyObj object(nullptr, settings);
  object.MergeFragments(pieces, Stack<Point4>());

  std::vector<std::pair<double, std::uint32_t>> got;  // where each piece starts along the row
  for (std::int32_t i = 0; i < pieces.count; ++i) {
    EXPECT_DOUBLE_EQ(std::fabs(pieces.data[i].to.x - pieces.data[i].from.x), 1.0) << "piece " << i;
    got.push_back({std::min(pieces.data[i].from.x, pieces.data[i].to.x), pieces.data[i].flags});
  }
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<double, std::uint32_t>> want = {{0, seen}, {1, EdgeCut}, {2, seen}, {3, EdgeCut}};
  EXPECT_EQ(got, want);
}

}  // namespace
