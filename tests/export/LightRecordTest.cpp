/*
 * Checks that LightRecord::FromObject turns a scene object into a light whose colour is its colour
 * scaled by its brightness, placed at the object's world position so that a parent's offset is
 * added in.
 */
#include <gtest/gtest.h>

#include "export/LightRecord.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

class LightRecordTest : public HostFixture {};

TEST_F(LightRecordTest, ColourTimesBrightnessAtTheWorldPosition) {
  TestScene scene(SceneText(R"({"type": "null", "name": "Rig", "position": [10, 0, 0], "children": [
      {"type": "light", "name": "Red", "position": [1, 2, 3], "color": [1, 0, 0], "brightness": 0.5}]},
      {"type": "light", "name": "White"},
      {"type": "null", "name": "NoLight"})"));
  LightRecord red;
  ASSERT_TRUE(red.FromObject(scene.Object("Red")));
  EXPECT_FLOAT_EQ(red.Colour().x, 0.5f);
  EXPECT_FLOAT_EQ(red.Colour().y, 0.0f);
  // Rig's x of 10 plus Red's own x of 1 gives 11.
  EXPECT_DOUBLE_EQ(red.position.x, 11.0);
  EXPECT_DOUBLE_EQ(red.position.z, 3.0);

  LightRecord white;
  ASSERT_TRUE(white.FromObject(scene.Object("White")));
  // A light with no colour or brightness keys still reads as white.
  EXPECT_FLOAT_EQ(white.colour.z, 1.0f);

  // An object whose data lacks both keys gives black.
  LightRecord none;
  ASSERT_TRUE(none.FromObject(scene.Object("NoLight")));
  EXPECT_FLOAT_EQ(none.colour.x, 0.0f);

  LightRecord untouched;
  // A null object fails and leaves the record's default colour as it was.
  EXPECT_FALSE(untouched.FromObject(nullptr));
  EXPECT_FLOAT_EQ(untouched.colour.x, 1.0f);
}

}  // namespace
