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

// What a line-style tag sets, as the export reads it: the flags, the angle in radians, the
// width, and the red and alpha bytes of the derived line colour.
struct TaggedStyle {
  std::int32_t outlines, creases;
  float creaseAngle;
  std::int32_t lineWidth, mergeCoplanar;
  int red, alpha;
};

void ExpectStyle(const LineStyle& got, const TaggedStyle& want) {
  EXPECT_EQ(got.outlines, want.outlines);
  EXPECT_EQ(got.creases, want.creases);
  EXPECT_NEAR(got.creaseAngle, want.creaseAngle, 1e-6f);
  EXPECT_EQ(got.lineWidth, want.lineWidth);
  EXPECT_EQ(got.mergeCoplanar, want.mergeCoplanar);
  EXPECT_EQ(got.lineRGBA.r, want.red);
  EXPECT_EQ(got.lineRGBA.a, want.alpha);
}

TEST_F(LineStyleTagTest, AParentsTagReachesItsDescendants) {
  // 30 degrees; the width is not clamped; half-bright red, half transparent.
  const TaggedStyle parents{1, 0, 0.5235988f, 35, 1, 127, 127};
  for (const char* name : {"Parent", "Inherits", "Grandchild"}) {
    SCOPED_TRACE(name);
    const ExportSettings& s = Apply(name);
    EXPECT_TRUE(applied_);
    ExpectStyle(s.lineStyle, parents);
  }
}

TEST_F(LineStyleTagTest, AnObjectsOwnFirstTagWinsWhole) {
  const ExportSettings& s = Apply("Own");
  EXPECT_TRUE(applied_);
  // Keys the tag lacks read as off, zero and black; nothing is merged in from the parent.
  ExpectStyle(s.lineStyle, {0, 0, 0.0f, 3, 0, 0, 255});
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
