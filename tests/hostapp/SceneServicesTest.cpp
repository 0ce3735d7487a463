/*
 * Reads the demo scene through the host service wrappers the plug-in uses (HostDocument,
 * HostObject, HostTag, HostMaterial, HostView, HostListNode) and checks timing, render settings,
 * material channels, tag order and data, the hierarchy, visibility, the scene camera and mesh
 * data. The fixture loads a fresh document for each test and frees it in TearDown. Handles are
 * pointers into that document, found by object name. The expected values are those stored in the
 * demo file. Null handles answer with null, zero, false or an empty ID.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/HostDocument.h"
#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "host/HostTag.h"
#include "host/HostTextureTag.h"
#include "host/HostView.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"
#include "tests/support/HostFixture.h"

namespace {

// What the plug-in reads of a loaded scene through the service table.
class SceneServicesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    std::string error;
    document_ = hostapp::LoadSceneFile(std::string(RAVELIN_SOURCE_DIR) + "/examples/demo.json", error);
    // A failed load stops the test before its body runs.
    ASSERT_NE(document_, nullptr) << error;
  }
  void TearDown() override {
    hostapp::FreeDocument(document_);
    HostFixture::TearDown();
  }
  // Looks an object up by name in the fixture's document; the result goes straight to the
  // services.
  HostNodeData* Object(const char* name) const { return hostapp::FindObject(*document_, name); }

  HostDocumentData* document_ = nullptr;
};

TEST_F(SceneServicesTest, ActiveDocumentComesFromTheHost) {
  // Loading alone does not make the document active.
  EXPECT_EQ(HostDocument::Active(), nullptr);
  hostapp::SetActiveDocument(document_);
  EXPECT_EQ(HostDocument::Active(), document_);
  // Resets the active document so no other test finds one left over.
  hostapp::SetActiveDocument(nullptr);
}

TEST_F(SceneServicesTest, TimingRenderSettingsAndFileName) {
  EXPECT_EQ(HostDocument::Fps(document_), 30);
  EXPECT_EQ(HostDocument::StartTime(document_), HostTime(0));
  const HostContainer render = HostDocument::RenderSettingsContainer(HostDocument::ActiveRenderSettings(document_));
  EXPECT_EQ(render.ReadInt(5008), 480);
  EXPECT_EQ(render.ReadInt(5009), 360);
  EXPECT_EQ(render.ReadInt(5020), 30);
  std::int64_t n = 0, d = 0;
  // A time is read as a numerator and denominator; HostTime(n, d) compares it as a time with three
  // seconds.
  ASSERT_TRUE(render.ReadTime(5018, n, d));
  EXPECT_EQ(HostTime(n, d), HostTime(3));
  EXPECT_STREQ(render.ReadText(5041).CText(), "demo.swf");
  EXPECT_STREQ(HostDocument::FileName(document_).CText(), "demo.json");
  // The directory is the folder of the loaded file, with no trailing separator.
  EXPECT_EQ(std::string(HostDocument::Directory(document_).CText()), std::string(RAVELIN_SOURCE_DIR) + "/examples");
}

TEST_F(SceneServicesTest, MaterialsChannelsAndTheirData) {
  // Box's first tag is its texture tag, whose material is Red.
  HostNodeData* red = HostTextureTag::Material(HostObject::FirstTag(Object("Box")));
  ASSERT_NE(red, nullptr);
  EXPECT_STREQ(HostObjectName(red).CText(), "Red");
  EXPECT_EQ(HostListNode::Type(red), kHostMaterialStandard);
  for (std::int32_t id : {0, 8, 9}) EXPECT_TRUE(HostMaterial::ChannelEnabled(red, id)) << id;
  EXPECT_FALSE(HostMaterial::ChannelEnabled(red, 1));
  // A disabled channel gives no channel handle at all.
  EXPECT_EQ(HostMaterial::Channel(red, 1), nullptr);
  const HostContainer colour = HostMaterial::ChannelData(HostMaterial::Channel(red, 0));
  EXPECT_DOUBLE_EQ(colour.ReadVector(1000).x, 0.85);
  EXPECT_DOUBLE_EQ(colour.ReadFloat(1001), 1.0);
  const HostContainer data = HostMaterial::Data(red);
  EXPECT_DOUBLE_EQ(data.ReadFloat(1016), 0.4);
  EXPECT_DOUBLE_EQ(data.ReadFloat(1017), 0.6);
}

TEST_F(SceneServicesTest, TagsInOrderWithTheirData) {
  HostNodeData* texture = HostObject::FirstTag(Object("Box"));
  // Walks Box's tags with Next; the null after the fourth shows there are exactly four.
  HostNodeData* selection = HostListNode::Next(texture);
  HostNodeData* restricted = HostListNode::Next(selection);
  HostNodeData* lineStyle = HostListNode::Next(restricted);
  EXPECT_EQ(HostListNode::Next(lineStyle), nullptr);
  EXPECT_EQ(HostListNode::Type(texture), kHostTagTexture);
  EXPECT_TRUE(HostTag::Data(texture).ReadText(1006).IsEmpty());
  EXPECT_EQ(HostListNode::Type(selection), kHostTagSelection);
  EXPECT_STREQ(HostTag::Data(selection).ReadText(1000).CText(), "Top");
  // The selection tag's name is the same text as its stored value.
  EXPECT_STREQ(HostObjectName(selection).CText(), "Top");
  EXPECT_STREQ(HostTag::Data(restricted).ReadText(1006).CText(), "Top");
  EXPECT_EQ(HostListNode::Type(lineStyle), kHostTagPlugin);
  EXPECT_EQ(HostTag::PluginId(lineStyle), 1010209);
  EXPECT_EQ(HostTag::PluginId(texture), 0);
  // The value is read in radians: 40 degrees is about 0.698.
  EXPECT_NEAR(HostTag::Data(lineStyle).ReadFloat(1002), 40.0 * M_PI / 180.0, 1e-12);
  const HostContainer phong = HostTag::Data(HostObject::FindTag(Object("Ball"), kHostTagPhong));
  EXPECT_NEAR(phong.ReadFloat(1000), 60.0 * M_PI / 180.0, 1e-12);
}

TEST_F(SceneServicesTest, HierarchyVisibilityAndCameras) {
  HostNodeData* backstage = Object("Backstage");
  HostNodeData* ghost = HostListNode::FirstChild(backstage);
  EXPECT_EQ(ghost, Object("Ghost"));
  EXPECT_EQ(HostListNode::Parent(ghost), backstage);
  EXPECT_EQ(HostListNode::Parent(backstage), nullptr);
  // Backstage is hidden, while Ghost takes its visibility from its parent.
  EXPECT_EQ(HostObject::VisibilityMode(backstage), kHostVisibilityHidden);
  EXPECT_EQ(HostObject::VisibilityMode(ghost), kHostVisibilityAsParent);
  EXPECT_FALSE(IdPair::Equals(HostListNode::UniqueId(ghost), HostListNode::UniqueId(backstage)));

  HostViewData* view = HostDocument::ActiveView(document_);
  ASSERT_TRUE(HostView::HasSceneCamera(view));
  HostNodeData* camera = HostView::SceneCamera(view, document_);
  EXPECT_EQ(camera, Object("Camera"));
  // The demo view sets no editor camera.
  EXPECT_EQ(HostView::EditorCamera(view), nullptr);
  EXPECT_FLOAT_EQ(HostObject::CameraFocus(camera), 36.0f);
  EXPECT_FLOAT_EQ(HostObject::CameraAperture(camera), 36.0f);
  float m[12];
  ASSERT_TRUE(HostObject::GlobalMatrix(camera, m));
  // The matrix holds the position in its first three entries, here (-300, 150, -600) to match the
  // z axis checked below.
  EXPECT_FLOAT_EQ(m[0], -300.0f);
  // The camera looks at the origin: its z axis points along minus its position.
  const float length = std::sqrt(300.0f * 300.0f + 150.0f * 150.0f + 600.0f * 600.0f);
  EXPECT_NEAR(m[9], 300.0f / length, 1e-3f);
  EXPECT_NEAR(m[10], -150.0f / length, 1e-3f);
  EXPECT_NEAR(m[11], 600.0f / length, 1e-3f);

  HostNodeData* pyramid = Object("Pyramid");
  EXPECT_EQ(HostObject::TagDataCount(pyramid, kHostTagPoints), 5);
  EXPECT_EQ(HostObject::TagDataCount(pyramid, kHostTagPolygons), 5);
  const auto* polygons = static_cast<const std::int32_t*>(HostObject::TagData(pyramid, kHostTagPolygons));
  // Polygons take four indices each; a triangle repeats its third index as its fourth.
  EXPECT_EQ(polygons[6], polygons[7]);  // the first triangle: c == d
  EXPECT_EQ(HostObject::TagDataCount(Object("Box"), kHostTagPoints), 0);  // generators carry no mesh
}

TEST_F(SceneServicesTest, NullHandlesAnswerNothing) {
  EXPECT_EQ(HostListNode::Next(nullptr), nullptr);
  EXPECT_EQ(HostListNode::Type(nullptr), 0);
  EXPECT_TRUE(HostListNode::UniqueId(nullptr).IsNone());
  EXPECT_EQ(HostObject::FirstTag(nullptr), nullptr);
  float m[12];
  EXPECT_FALSE(HostObject::GlobalMatrix(nullptr, m));
  EXPECT_EQ(HostDocument::Fps(nullptr), 0);
  EXPECT_EQ(HostDocument::ActiveView(nullptr), nullptr);
  EXPECT_FALSE(HostView::HasSceneCamera(nullptr));
  // A phong tag is no texture tag, so it has no material.
  EXPECT_EQ(HostTextureTag::Material(HostObject::FindTag(Object("Ball"), kHostTagPhong)), nullptr);
  EXPECT_EQ(HostTag::PluginId(Object("Ball")), 0);  // an object is no tag
  // Storing data fails on a null document.
  EXPECT_FALSE(HostDocument::StoreDataOfKind(nullptr, 1, HostContainer()));
}

}  // namespace
