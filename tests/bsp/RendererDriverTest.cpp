// The renderer driver's frame as a whole: the progress it shows while the objects file their
// lines, and what the wire frame's frustum pass says of a part that belongs to no object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "bsp/BSPView.h"
#include "movie/HFObject.h"
#include "export/Progress.h"
#include "platform/hostapp/Console.h"
#include "platform/hostapp/StatusBar.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/bsp/RendererFixture.h"

namespace {

class RendererDriverTest : public RendererFixture {};

// Four cubes side by side, each its own object.
std::string FourCubes() {
  std::string objects;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) objects += ", ";
    objects += R"({"type": "cube", "name": "Box)" + std::to_string(k) + R"(", "size": [1, 1, 1], "position": [)" +
               std::to_string(-3 + 2 * k) + R"(, 0, 0], "rotation": [35, 25, 0]})";
  }
  return objects;
}

// The percentages shown above 50 and up to 75, in order: those of the per-object output, item
// i of n at (i + 1) / n of the way from 50 to 75.
std::vector<std::string> OutputPercents() {
  std::vector<std::string> shown;
  for (const std::string& line : hostapp::StatusLog()) {
    if (line.rfind("percent ", 0) != 0) continue;
    const int p = std::stoi(line.substr(8));
    if (p > 50 && p <= 75) shown.push_back(line);
  }
  return shown;
}

TEST_F(RendererDriverTest, TheObjectsOutputFillsTheRangeFrom50To75) {
  for (const std::int32_t style : {kStyleWireFrame, kStyleHiddenLines, kStyleLinesByColour, kStyleFilled}) {
    ProgressReset();
    hostapp::StatusLogReset();
    Render(FourCubes(), style);
    EXPECT_GT(shapes.count, 0) << style;
    EXPECT_EQ(OutputPercents(), (std::vector<std::string>{"percent 56", "percent 62", "percent 68", "percent 75"}))
        << style;
  }
}

// A part inside the view that no object owns is reported in the console's own words and dropped;
// one outside the view is dropped without a word; the owned ones reach their owner.
TEST_F(RendererDriverTest, AnInsidePartWithoutAnOwnerIsReportedAndDropped) {
  TestScene scene(CameraScene(R"({"type": "cube", "name": "A"})"));
  ExportSettings settings;
  settings.SetDefaults();
  BSPView view(100, 100, &settings);
  view.SetCamera(scene.Object("Cam"));
  BSPPolyObj owner(scene.Object("A"), settings);
  struct Case {
    double z;  // depth of the triangle
    BSPPolyObj* owner;
    std::vector<std::string> console;
    std::int32_t visible;
  } cases[] = {{10, nullptr, {"Obj verloren"}, 0}, {-10, nullptr, {}, 0}, {10, &owner, {}, 1}};
  for (const Case& c : cases) {
    owner.visible.Clear();
    Stack<BSPPolygon> polygons;
    BSPPolygon triangle = PolygonThrough({Pt(-1, -1, c.z), Pt(0, 1, c.z), Pt(1, -1, c.z)});
    triangle.owner = c.owner;
    polygons.Push(triangle);
    hostapp::ConsoleStartCapture();
    view.ClipAll(polygons);
    EXPECT_EQ(hostapp::ConsoleStopCapture(), c.console) << "depth " << c.z;
    EXPECT_EQ(owner.visible.count, c.visible) << "depth " << c.z;
    EXPECT_EQ(polygons.count, 0);
  }
}

}  // namespace
