/*
 * Tests the host document layer on scenes built from JSON. It covers a modelling command that
 * splits quads and carries selection tags along, and a copy that turns primitives into polygon
 * objects. It also covers a whole-document copy that stays independent, failure under forced
 * allocation faults, and keyframe animation. Helpers read polygon tags as four corners per
 * polygon, list the selected indices of a selection tag and fetch an object's 12-float global
 * matrix; AnimateTest sets the document time and animates before each check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/HostDocument.h"
#include "host/HostGeneral.h"
#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "host/HostSelection.h"
#include "host/HostTag.h"
#include "host/HostTextureTag.h"
#include "host/HostView.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

class DocumentTest : public HostFixture {};

// Reads four corners per polygon, so the tag's count is multiplied by 4; an object with no polygon
// tag gives an empty vector.
std::vector<std::int32_t> Polygons(const HostNodeData* object) {
  const auto* p = static_cast<const std::int32_t*>(HostObject::TagData(object, kHostTagPolygons));
  return p ? std::vector<std::int32_t>(p, p + 4 * HostObject::TagDataCount(object, kHostTagPolygons)) : std::vector<std::int32_t>{};
}

// Only indices below upTo are checked, so upTo must exceed the largest expected index. A failed
// allocation or read gives an empty list, and the selection is freed either way.
std::vector<std::int32_t> Selected(const HostNodeData* tag, int upTo) {
  HostSelection* selection = HostSelection::Alloc();
  std::vector<std::int32_t> out;
  if (selection && HostTag::Selection(tag, *selection)) {
    for (int i = 0; i < upTo; ++i) if (selection->IsSelected(i)) out.push_back(i);
  }
  HostSelection::Free(selection);
  return out;
}

std::vector<float> Matrix(const HostNodeData* object) {
  std::vector<float> m(12);
  HostObject::GlobalMatrix(object, m.data());
  return m;
}

// Six points, two quads and a triangle; the selections name polygons by index, with Right holding
// the second quad and the triangle.
const char* kTwoQuads = R"({"type": "polygon", "name": "Strip",
    "points": [[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0], [2, 1, 0], [2, 0, 0]],
    "polygons": [[0, 1, 2, 3], [3, 2, 4, 5], [0, 3, 5]],
    "tags": [{"type": "selection", "name": "Right", "polygons": [1, 2]},
             {"type": "selection", "name": "Left", "polygons": [0]}]})";

TEST_F(DocumentTest, TriangulationSplitsQuadsAndKeepsSelections) {
  TestScene scene(SceneText(kTwoQuads));
  HostNodeData* strip = scene.Object("Strip");
  ASSERT_TRUE(HostModellingCommand(221, nullptr, strip));
  // Each quad a,b,c,d becomes a,b,c,c and a,c,d,d, with triangles keeping a repeated last corner;
  // the original triangle is unchanged but moves to index 4.
  EXPECT_EQ(Polygons(strip), (std::vector<std::int32_t>{0, 1, 2, 2, 0, 2, 3, 3,    // quad 0
                                                        3, 2, 4, 4, 3, 4, 5, 5,    // quad 1
                                                        0, 3, 5, 5}));             // the triangle
  HostNodeData* right = HostObject::FirstTag(strip);
  // Right's old 1 and 2 become 2,3 (both halves of quad 1) and 4 (the triangle); Left's 0 becomes
  // 0,1.
  EXPECT_EQ(Selected(right, 10), (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(Selected(HostListNode::Next(right), 10), (std::vector<std::int32_t>{0, 1}));
  // A second run finds only triangles and changes nothing.
  ASSERT_TRUE(HostModellingCommand(221, nullptr, strip));
  EXPECT_EQ(HostObject::TagDataCount(strip, kHostTagPolygons), 5);
}

TEST_F(DocumentTest, ModellingCommandsRefuseWhatTheyDoNotApplyTo) {
  TestScene scene(SceneText(R"({"type": "cube", "name": "Box"}, {"type": "null", "name": "N"})"));
  // Only a polygon object is accepted: a cube primitive, a null, an unknown command number and a
  // null object are all refused.
  EXPECT_FALSE(HostModellingCommand(221, nullptr, scene.Object("Box")));
  EXPECT_FALSE(HostModellingCommand(221, nullptr, scene.Object("N")));
  EXPECT_FALSE(HostModellingCommand(999, nullptr, scene.Object("Box")));
  EXPECT_FALSE(HostModellingCommand(221, nullptr, nullptr));
}

TEST_F(DocumentTest, PolygonizedCopyTurnsPrimitivesIntoPolygonObjects) {
  TestScene scene(SceneText(R"({"type": "null", "name": "Group", "position": [5, 0, 0], "children": [
      {"type": "cube", "name": "Box", "rotation": [90, 0, 0], "segments": [2, 1, 1],
       "tags": [{"type": "phong", "angle": 40}],
       "children": [{"type": "sphere", "name": "Ball", "segments": 8}]}]})"));
  HostDocumentData* copy = HostDocument::PolygonizedCopy(scene.document());
  ASSERT_NE(copy, nullptr);
  HostNodeData* group = HostDocument::FirstObject(copy);
  HostNodeData* box = HostListNode::FirstChild(group);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(HostListNode::Type(box), kHostObjectPolygon);
  EXPECT_STREQ(HostObjectName(box).CText(), "Box");
  // The copy keeps the original's name, unique id and global matrix, so it can be matched back to
  // the scene object.
  EXPECT_TRUE(IdPair::Equals(HostListNode::UniqueId(box), HostListNode::UniqueId(scene.Object("Box"))));
  EXPECT_EQ(Matrix(box), Matrix(scene.Object("Box")));
  // A 2 by 1 by 1 box has 2 + 4 + 4 = 10 faces and 3 × 2 × 2 = 12 grid points, all on its surface.
  EXPECT_EQ(HostObject::TagDataCount(box, kHostTagPolygons), 10);
  EXPECT_EQ(HostObject::TagDataCount(box, kHostTagPoints), 12);
  EXPECT_NE(HostObject::FindTag(box, kHostTagPhong), nullptr);
  HostNodeData* ball = HostListNode::FirstChild(box);
  EXPECT_EQ(HostListNode::Type(ball), kHostObjectPolygon);
  EXPECT_EQ(HostObject::TagDataCount(ball, kHostTagPolygons), 32);
  EXPECT_EQ(HostListNode::Parent(ball), box);
  // The scene itself keeps its generators.
  EXPECT_NE(HostListNode::Type(scene.Object("Box")), kHostObjectPolygon);
  EXPECT_EQ(HostObject::TagData(scene.Object("Box"), kHostTagPolygons), nullptr);
  HostListNode::Free(copy);
}

TEST_F(DocumentTest, CopyToMakesAnIndependentDocument) {
  // The texture tag is inserted nine characters past the start of '"tags": [', right after the
  // bracket, so it becomes the strip's first tag and the two selections follow it.
  TestScene scene(R"({"ravelinScene": 1, "document": {"fps": 25, "start": 10, "end": 50, "time": 20},
      "view": {"camera": "Cam"},
      "materials": [{"name": "Red", "color": {"color": [1, 0, 0]}}],
      "pluginData": {"1008095": {"container": {"1000": {"int": 1}}}},
      "objects": [{"type": "camera", "name": "Cam"}, )" +
                  std::string(kTwoQuads).insert(std::string(kTwoQuads).find("\"tags\": [") + 9,
                                                R"({"type": "texture", "material": "Red"}, )") + "]}");
  HostDocumentData* copy = HostDocument::New();
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(HostDocument::CopyTo(scene.document(), copy));
  EXPECT_EQ(HostDocument::Fps(copy), 25);
  EXPECT_EQ(HostDocument::StartTime(copy), HostTime(10, 25));
  EXPECT_EQ(HostDocument::Time(copy), HostTime(20, 25));

  // The copy's texture tag and view point into the copy.
  HostNodeData* strip = HostListNode::Next(HostDocument::FirstObject(copy));
  HostNodeData* material = HostTextureTag::Material(HostObject::FirstTag(strip));
  ASSERT_NE(material, nullptr);
  EXPECT_NE(material, scene.Material("Red"));
  EXPECT_EQ(HostListNode::Type(material), kHostMaterialStandard);
  HostNodeData* camera = HostView::SceneCamera(HostDocument::ActiveView(copy), copy);
  EXPECT_EQ(camera, HostDocument::FirstObject(copy));

  // Changing the copy leaves the original as it was.
  HostDocument::SetTime(copy, HostTime(2));
  // The data of kind 1 is read out, changed and stored back, so the check further down shows the
  // store reached only the copy.
  HostContainer data = HostDocument::DataOfKind(copy, 1);
  data.WriteInt(5, 5);
  ASSERT_TRUE(HostDocument::StoreDataOfKind(copy, 1, data));
  ASSERT_TRUE(HostModellingCommand(221, copy, strip));
  EXPECT_EQ(HostDocument::Time(scene.document()), HostTime(20, 25));
  EXPECT_FALSE(HostDocument::DataOfKind(scene.document(), 1).Contains(5));
  EXPECT_EQ(HostObject::TagDataCount(scene.Object("Strip"), kHostTagPolygons), 3);
  // The first tag is the inserted texture tag, so Next reaches Right, which still names polygons 1
  // and 2 after the copy was split.
  EXPECT_EQ(Selected(HostListNode::Next(HostObject::FirstTag(scene.Object("Strip"))), 10),
            (std::vector<std::int32_t>{1, 2}));
  HostDocument::Free(copy);
}

TEST_F(DocumentTest, FailedCopiesLeaveTheTargetAlone) {
  TestScene scene(SceneText(R"({"type": "cube", "name": "Box"})"));
  HostDocumentData* copy = HostDocument::New();
  ASSERT_NE(copy, nullptr);
  hostapp::FailAllAllocations();
  // While every allocation fails, no document is created, no polygonized copy is made and CopyTo
  // fails; the target made earlier is then checked to still have no objects.
  EXPECT_EQ(HostDocument::New(), nullptr);
  EXPECT_EQ(HostDocument::PolygonizedCopy(scene.document()), nullptr);
  EXPECT_FALSE(HostDocument::CopyTo(scene.document(), copy));
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(HostDocument::FirstObject(copy), nullptr);
  HostDocument::Free(copy);
}

class AnimateTest : public DocumentTest {
 protected:
  void At(double frame) {
    // Doubling the frame over 60 keeps half frames whole: frame 2.5 becomes HostTime(5, 60).
    HostDocument::SetTime(scene_.document(), HostTime(static_cast<std::int64_t>(frame * 2), 60));
    ASSERT_TRUE(HostDocument::Animate(scene_.document(), nullptr, 1, 1));
  }
  // Element 0 of the global matrix holds the object's x position, as the Linear checks show.
  float X(const char* name) { return Matrix(scene_.Object(name))[0]; }

  TestScene scene_{SceneText(R"(
      {"type": "null", "name": "Linear", "animation": {"position": {"keys": [[0, [0, 0, 0]], [10, [10, 0, 0]]]}}},
      {"type": "null", "name": "Smooth", "animation": {"position": {"interpolation": "smooth",
           "keys": [[0, [0, 0, 0]], [10, [10, 0, 0]], [20, [0, 0, 0]]]}}},
      {"type": "null", "name": "Turning", "animation": {"rotation": {"keys": [[0, [0, 0, 0]], [10, [90, 0, 0]]]}}},
      {"type": "camera", "name": "Cam", "animation": {"focus": {"keys": [[0, 36], [10, 50]]}}},
      {"type": "light", "name": "Lamp", "animation": {"color": {"keys": [[0, [1, 0, 0]], [10, [0, 0, 1]]]},
           "brightness": {"keys": [[0, 0], [10, 1]]}}})")};
};

TEST_F(AnimateTest, InterpolatesBetweenKeys) {
  At(5);
  EXPECT_FLOAT_EQ(X("Linear"), 5.0f);
  EXPECT_FLOAT_EQ(X("Smooth"), 5.0f);
  At(2.5);
  EXPECT_FLOAT_EQ(X("Linear"), 2.5f);
  EXPECT_FLOAT_EQ(X("Smooth"), 1.5625f);  // eased: 10 × (3t² − 2t³) at t = 0.25
  At(15);
  // Between key 10 (x 10) and key 20 (x 0), frame 15 is at t = 0.5, where the eased curve is also
  // halfway, giving 5.
  EXPECT_FLOAT_EQ(X("Smooth"), 5.0f);
  At(5);
  std::vector<float> m = Matrix(scene_.Object("Turning"));  // heading 45°: x axis to (cos, 0, −sin)
  EXPECT_NEAR(m[3], std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(m[5], -std::sqrt(0.5f), 1e-6f);
  // Halfway from focus 36 to 50 is 43; the lamp's brightness and colour are likewise halfway, at
  // 0.5 and, from red to blue, (0.5, 0, 0.5).
  EXPECT_FLOAT_EQ(HostObject::CameraFocus(scene_.Object("Cam")), 43.0f);
  const HostContainer lamp = HostObject::Data(scene_.Object("Lamp"));
  EXPECT_DOUBLE_EQ(lamp.ReadFloat(90001), 0.5);
  EXPECT_DOUBLE_EQ(lamp.ReadVector(90000).x, 0.5);
  EXPECT_DOUBLE_EQ(lamp.ReadVector(90000).z, 0.5);
}

TEST_F(AnimateTest, HoldsTheEndValuesOutsideTheKeys) {
  // Before the first key and after the last, each track holds its end value; Smooth ends on its
  // third key, 0.
  At(-4);
  EXPECT_FLOAT_EQ(X("Linear"), 0.0f);
  EXPECT_FLOAT_EQ(HostObject::CameraFocus(scene_.Object("Cam")), 36.0f);
  At(40);
  EXPECT_FLOAT_EQ(X("Linear"), 10.0f);
  EXPECT_FLOAT_EQ(X("Smooth"), 0.0f);
  EXPECT_FLOAT_EQ(HostObject::CameraFocus(scene_.Object("Cam")), 50.0f);
}

}  // namespace
