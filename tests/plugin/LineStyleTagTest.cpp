#include <gtest/gtest.h>

#include "host/HostListNode.h"
#include "plugin/LineStyleTag.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

class LineStyleTagTest : public HostFixture {
 protected:
  // The export's default style with the object's nearest line-style tag applied.
  const ExportSettings& Apply(const char* object) {
    s_.SetDefaults();
    applied_ = ApplyNearestLineStyleTag(scene_.Object(object), s_);
    return s_;
  }

  TestScene scene_{SceneText(R"(
      {"type": "null", "name": "Parent",
       "tags": [{"type": "plugin", "plugin": 4242, "data": {"1003": {"int": 7}}},
                {"type": "lineStyle", "outlines": true, "creases": false, "creaseAngle": 30, "lineWidth": 35,
                 "mergeCoplanar": true, "lineColor": [1, 0, 0], "lineBrightness": 0.5, "transparency": 0.5}],
       "children": [
         {"type": "cube", "name": "Inherits", "children": [{"type": "cube", "name": "Grandchild"}]},
         {"type": "cube", "name": "Own", "tags": [{"type": "lineStyle", "lineWidth": 3},
                                                 {"type": "lineStyle", "lineWidth": 9}]}]},
      {"type": "cube", "name": "Plain", "tags": [{"type": "plugin", "plugin": 4242}]})")};
  ExportSettings s_;
  bool applied_ = false;
};

TEST_F(LineStyleTagTest, AParentsTagReachesItsDescendants) {
  for (const char* name : {"Parent", "Inherits", "Grandchild"}) {
    const ExportSettings& s = Apply(name);
    EXPECT_TRUE(applied_) << name;
    EXPECT_EQ(s.lineStyle.outlines, 1);
    EXPECT_EQ(s.lineStyle.creases, 0);
    EXPECT_NEAR(s.lineStyle.creaseAngle, 0.5235988f, 1e-6f);
    EXPECT_EQ(s.lineStyle.lineWidth, 35);  // not clamped
    EXPECT_EQ(s.lineStyle.mergeCoplanar, 1);
    EXPECT_EQ(s.lineStyle.lineRGBA.r, 127);
    EXPECT_EQ(s.lineStyle.lineRGBA.a, 127);
  }
}

TEST_F(LineStyleTagTest, AnObjectsOwnFirstTagWinsWhole) {
  const ExportSettings& s = Apply("Own");
  EXPECT_TRUE(applied_);
  EXPECT_EQ(s.lineStyle.lineWidth, 3);
  // Keys the tag lacks read as off, zero and black; nothing is merged in from the parent.
  EXPECT_EQ(s.lineStyle.outlines, 0);
  EXPECT_EQ(s.lineStyle.creases, 0);
  EXPECT_EQ(s.lineStyle.creaseAngle, 0.0f);
  EXPECT_EQ(s.lineStyle.lineRGBA.r, 0);
  EXPECT_EQ(s.lineStyle.lineRGBA.a, 255);
}

TEST_F(LineStyleTagTest, OtherPluginsTagsAreNoLineStyle) {
  const ExportSettings& s = Apply("Plain");
  EXPECT_FALSE(applied_);
  EXPECT_EQ(s.lineStyle.lineWidth, 0);
  EXPECT_EQ(s.lineStyle.outlines, 1);  // the export's own style stays
  EXPECT_EQ(FindLineStyleTag(scene_.Object("Plain")), nullptr);
  EXPECT_EQ(FindLineStyleTag(nullptr), nullptr);
}

}  // namespace
