#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bsp/BSPRenderer.h"
#include "plugin/ExportSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

// Renders scene objects through the beam-tree renderer as an export's frame does: a 400 x 300
// movie seen through the scene's editor camera. The shapes of the last Render stay in `shapes`
// until the next Render or the end of the test.
class RendererFixture : public HostFixture {
 protected:
  void TearDown() override {
    FreeShapes();
    HostFixture::TearDown();
  }

  void FreeShapes() {
    for (std::int32_t i = 0; i < shapes.count; ++i) delete shapes.data[i];
    shapes.Clear();
  }

  void Render(const std::string& objects, std::int32_t style, std::int32_t faceMode = kFaceModeFrontOnly) {
    FreeShapes();
    TestScene scene(SceneText(objects));
    ExportSettings settings;
    settings.SetDefaults();
    settings.width = 400;
    settings.height = 300;
    settings.renderStyle = style;
    settings.faceMode = faceMode;
    settings.lineStyle.mergeCoplanar = mergeCoplanar;
    settings.document = scene.document();
    BSPRenderer renderer;
    ASSERT_EQ(renderer.Init(&settings), 1);
    renderer.Render(scene.document(), shapes);
    renderer.Cleanup();
  }

  Stack<HFObject*> shapes;
  std::int32_t mergeCoplanar = 0;
};
