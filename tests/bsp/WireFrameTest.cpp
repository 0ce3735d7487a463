// The wire-frame style through the renderer driver, on small scenes: which edges come out, and
// that each comes out once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bsp/BSPRenderer.h"
#include "movie/HFMultiPolygon.h"
#include "plugin/ExportSettings.h"
#include "tests/bsp/RendererFixture.h"
#include "tests/support/TestScene.h"

namespace {

// A drawn straight piece in twips, its ends in a fixed order so that both directions compare
// equal.
using Piece = std::tuple<int, int, int, int>;

Piece Ordered(int x0, int y0, int x1, int y1) {
  if (std::tie(x1, y1) < std::tie(x0, y0)) return {x1, y1, x0, y0};
  return {x0, y0, x1, y1};
}

// Every straight edge of every contour of the shapes.
std::vector<Piece> DrawnPieces(const Stack<HFObject*>& shapes) {
  std::vector<Piece> pieces;
  for (std::int32_t i = 0; i < shapes.count; ++i) {
    const auto* shape = dynamic_cast<const HFMultiPolygon*>(shapes.data[i]);
    if (!shape) continue;
    for (std::size_t c = 0; c < shape->ContourCount(); ++c) {
      const HFContour* contour = shape->ContourAt(c);
      if (contour->records.Count() == 0) continue;
      int x = contour->records[0].dx, y = contour->records[0].dy;
      for (std::size_t r = 1; r < contour->records.Count(); ++r) {
        const ContourEdge& e = contour->records[r];
        pieces.push_back(Ordered(x, y, x + e.dx, y + e.dy));
        x += e.dx;
        y += e.dy;
      }
    }
  }
  return pieces;
}

class WireFrameTest : public RendererFixture {
 protected:
  void Render(const std::string& objects, std::int32_t faceMode = kFaceModeFrontOnly) {
    RendererFixture::Render(objects, kStyleWireFrame, faceMode);
  }
};

// A cube turned so that three of its faces look at the camera.
const char* kTurnedCube =
    R"({"type": "cube", "name": "Box", "size": [2, 2, 2], "rotation": [35, 25, 0]})";

struct CubeCase {
  const char* name;
  std::int32_t faceMode;
  std::size_t edges;
};

void PrintTo(const CubeCase& c, std::ostream* os) { *os << c.name; }

class WireFrameCube : public WireFrameTest, public ::testing::WithParamInterface<CubeCase> {};

TEST_P(WireFrameCube, DrawsEachEdgeOfTheKeptFacesOnce) {
  Render(kTurnedCube, GetParam().faceMode);
  const std::vector<Piece> pieces = DrawnPieces(shapes);
  const std::set<Piece> distinct(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces.size(), GetParam().edges);
  EXPECT_EQ(distinct.size(), pieces.size()) << "an edge is drawn twice";
}

INSTANTIATE_TEST_SUITE_P(FaceModes, WireFrameCube,
                         ::testing::Values(CubeCase{"FrontFacesOnly", kFaceModeFrontOnly, 9},
                                           CubeCase{"BackFacesKept", kFaceModeKeepBack, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// A diagonal is drawn only where two host polygons meet along it and are not merged as coplanar;
// the diagonal the renderer makes to split a folded quad is never drawn.
struct DiagonalCase {
  const char* name;
  const char* polygons;
  std::int32_t mergeCoplanar;
  std::size_t pieces;
};

void PrintTo(const DiagonalCase& c, std::ostream* os) { *os << c.name; }

class WireFrameDiagonal : public WireFrameTest,
                          public ::testing::WithParamInterface<DiagonalCase> {};

TEST_P(WireFrameDiagonal, DrawsTheDiagonalOnlyBetweenHardNeighbours) {
  const DiagonalCase& c = GetParam();
  mergeCoplanar = c.mergeCoplanar;
  Render(std::string(R"({"type": "polygon", "name": "Square",
    "points": [[-1,-1,0],[-1,1,0.4],[1,1,0],[1,-1,0.4]], "polygons": )") + c.polygons + "}");
  EXPECT_EQ(DrawnPieces(shapes).size(), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireFrameDiagonal,
    ::testing::Values(DiagonalCase{"FoldedQuad", "[[0,1,2,3]]", 0, 4},
                      DiagonalCase{"TwoTriangles", "[[0,1,2],[0,2,3]]", 0, 5},
                      DiagonalCase{"TwoTrianglesMergedAsCoplanar", "[[0,1,2],[0,2,3]]", 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WireFrameTest, CoplanarTrianglesMergeIntoOneOutline) {
  mergeCoplanar = 1;
  Render(R"({"type": "polygon", "name": "Flat",
    "points": [[-1,-1,0],[-1,1,0],[1,1,0],[1,-1,0]], "polygons": [[0,1,2],[0,2,3]]})");
  EXPECT_EQ(DrawnPieces(shapes).size(), 4u);
  mergeCoplanar = 0;
  Render(R"({"type": "polygon", "name": "Flat",
    "points": [[-1,-1,0],[-1,1,0],[1,1,0],[1,-1,0]], "polygons": [[0,1,2],[0,2,3]]})");
  EXPECT_EQ(DrawnPieces(shapes).size(), 5u);
}

TEST_F(WireFrameTest, AFaceTurnedAwayIsDroppedOrKeptByTheFaceMode) {
  // Seen from the camera at z = -10 this triangle runs counter-clockwise: it faces away.
  const char* away = R"({"type": "polygon", "name": "Away",
    "points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[0,1,2]]})";
  Render(away, kFaceModeFrontOnly);
  EXPECT_EQ(shapes.count, 0);
  Render(away, kFaceModeKeepBack);
  EXPECT_EQ(DrawnPieces(shapes).size(), 3u);
}

TEST_F(WireFrameTest, ObjectsOutsideTheViewOrHiddenDrawNothing) {
  struct Case {
    const char* objects;
  } cases[] = {
      {R"({"type": "cube", "name": "Behind", "position": [0, 0, -30]})"},
      {R"({"type": "cube", "name": "FarLeft", "position": [-400, 0, 10]})"},
      {R"({"type": "cube", "name": "Off", "visible": "off", "size": [2, 2, 2]})"},
      {R"({"type": "null", "name": "Parent", "visible": "off",
          "children": [{"type": "cube", "name": "Child", "size": [2, 2, 2]}]})"},
  };
  for (const Case& c : cases) {
    Render(c.objects);
    EXPECT_EQ(shapes.count, 0) << c.objects;
  }
}

TEST_F(WireFrameTest, AShownChildOfAHiddenParentIsDrawn) {
  Render(R"({"type": "null", "name": "Parent", "visible": "off",
      "children": [{"type": "cube", "name": "Child", "visible": "on", "size": [2, 2, 2],
                    "rotation": [35, 25, 0]}]})");
  EXPECT_EQ(DrawnPieces(shapes).size(), 9u);
}

}  // namespace
