/*
 * Checks how each polygon of a mesh gets its material record. Scenes are built from JSON text with
 * a fixed set of materials and a mesh of four triangles under a null parent. A BSPPolyObj is made
 * from the mesh, and each polygon's record is read back through MaterialForPolygon and turned into
 * a letter. Parameterised cases cover which texture tag wins among the mesh, its parent and its
 * selections, and how many records result. Two further tests cover the channels a record takes
 * from a material and what happens when a restricted tag has no usable material.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bsp/BSPPolyObj.h"
#include "host/HostListNode.h"
#include "host/HostMaterial.h"
#include "host/HostObject.h"
#include "platform/hostapp/SceneNode.h"
#include "tests/bsp/GeometryFixtures.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

// Entries are pasted into the scene as a comma-separated list, so the text has no brackets of its
// own. Red's brightness of 0.5 gives its record a colour of (0.5, 0, 0), and only Glow turns on
// luminance, specular and specular colour.
const char* kMaterials = R"(
  {"name": "Red", "color": {"color": [1, 0, 0], "brightness": 0.5}},
  {"name": "Green", "color": {"color": [0, 1, 0]}},
  {"name": "Blue", "color": {"color": [0, 0, 1]}},
  {"name": "Glow", "color": {"color": [0.8, 0.8, 0.8]}, "luminance": {"color": [0.5, 0, 0]},
   "specular": {"width": 0.25, "strength": 0.75}, "specularColor": {"color": [0, 1, 1], "brightness": 0.5}})";

// A mesh of four triangles with the given tags, under a null object with the parent's tags.
std::string MeshUnder(const std::string& parentTags, const std::string& tags) {
  // The tag strings are pasted between the brackets of JSON arrays as they stand, so callers pass
  // comma-separated tag objects or an empty string; the triangles are polygons 0 to 3, the indices
  // that selections name.
  return R"({"type": "null", "name": "Parent", "tags": [)" + parentTags +
         R"(], "children": [{"type": "polygon", "name": "Mesh", "tags": [)" + tags + R"(],
           "points": [[0, 0, 0], [0, 1, 0], [1, 0, 0], [1, 1, 0]],
           "polygons": [[0, 1, 2], [2, 1, 3], [0, 1, 3], [0, 3, 2]]}]})";
}

class MaterialTest : public HostFixture {
 protected:
  std::unique_ptr<BSPPolyObj> Object(const TestScene& scene) {
    ExportSettings settings;
    return std::make_unique<BSPPolyObj>(scene.Object("Mesh"), settings);
  }
};

// The colour each of the four polygons takes, as R, G, B or g (default grey).
struct LookupCase {
  const char* name;
  std::string parentTags, tags;
  std::string colours;
  // Expected count of material records, including the first record, which covers every polygon.
  int records;
};

class MaterialLookupTest : public MaterialTest, public ::testing::WithParamInterface<LookupCase> {};

// Tells the materials apart by the components where they differ: 'R' needs an x of 0.5 because
// Red's brightness halves it, while Green and Blue keep full strength; '-' means no record and '?'
// any other colour.
char ColourLetter(const MaterialInfo* m) {
  if (!m) return '-';
  if (m->colour.x == 0.5f && m->colour.y == 0.0f) return 'R';
  if (m->colour.y == 1.0f && m->colour.x == 0.0f) return 'G';
  if (m->colour.z == 1.0f && m->colour.x == 0.0f) return 'B';
  if (m->colour.x == 0.5f && m->colour.y == 0.5f && m->colour.z == 0.5f) return 'g';
  return '?';
}

TEST_P(MaterialLookupTest, EachPolygonTakesItsRecord) {
  const LookupCase& c = GetParam();
  TestScene scene(CameraScene(MeshUnder(c.parentTags, c.tags), kMaterials));
  auto object = Object(scene);
  EXPECT_EQ(object->materials.count, c.records);
  ASSERT_GE(object->materials.count, 1);
  // In every case the first record is the one marked for all polygons.
  EXPECT_EQ(object->materials.data[0]->allPolygons, 1);
  std::string colours;
  for (int i = 0; i < 4; ++i) colours += ColourLetter(object->MaterialForPolygon(i));
  EXPECT_EQ(colours, c.colours);
  EXPECT_TRUE(Console().empty());
}

// A covers polygons 0 and 1, B covers 1 and 2, so polygon 1 lies in both and polygon 3 in neither.
const char* kSelections = R"({"type": "selection", "name": "A", "polygons": [0, 1]},
                             {"type": "selection", "name": "B", "polygons": [1, 2]})";

// In LaterRestrictionWinsWhereSelectionsShare, unrestricted Red is the base, Green covers A and
// Blue covers B. Polygon 0 takes G, polygon 1 lies in both and takes the later Blue, polygon 2
// takes B, and polygon 3 falls back to Red, which gives GBBR with three records.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialLookupTest,
    ::testing::Values(
        LookupCase{"NoTagsAnywhere", "", "", "gggg", 1},
        LookupCase{"LastUnrestrictedTagWins", "",
                   R"({"type": "texture", "material": "Red"}, {"type": "texture", "material": "Green"})",
                   "GGGG", 1},
        LookupCase{"NearestAncestorsTag", R"({"type": "texture", "material": "Blue"})", "", "BBBB", 1},
        LookupCase{"OwnTagBeforeAncestors", R"({"type": "texture", "material": "Blue"})",
                   R"({"type": "texture", "material": "Red"})", "RRRR", 1},
        LookupCase{"LaterRestrictionWinsWhereSelectionsShare", "",
                   std::string(kSelections) + R"(, {"type": "texture", "material": "Red"},
                      {"type": "texture", "material": "Green", "restriction": "A"},
                      {"type": "texture", "material": "Blue", "restriction": "B"})",
                   "GBBR", 3},
        LookupCase{"RestrictedTagsBeforeTheUnrestrictedOneStillCount", "",
                   std::string(kSelections) + R"(, {"type": "texture", "material": "Blue", "restriction": "B"},
                      {"type": "texture", "material": "Red"})",
                   "RBBR", 2},
        LookupCase{"MissingSelectionAddsNoRecord", "",
                   R"({"type": "texture", "material": "Green", "restriction": "Nowhere"})", "gggg", 1},
        LookupCase{"AncestorsRestrictionsDoNotCount",
                   R"({"type": "texture", "material": "Blue", "restriction": "A"})",
                   kSelections, "gggg", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaterialTest, RecordsCarryTheEnabledChannels) {
  TestScene scene(CameraScene(MeshUnder("", ""), kMaterials));
  MaterialInfo* red = MaterialInfo::Create(scene.Material("Red"));
  MaterialInfo* glow = MaterialInfo::Create(scene.Material("Glow"));
  ASSERT_NE(red, nullptr);
  ASSERT_NE(glow, nullptr);
  EXPECT_FLOAT_EQ(red->colour.x, 0.5f);
  EXPECT_EQ(red->colour.y, 0.0f);
  EXPECT_EQ(red->luminanceOn, 0);
  EXPECT_EQ(red->luminance.x, 0.0f);
  EXPECT_EQ(red->specularOn, 0);
  // Red leaves specular off, yet its record still holds a width and a strength of 0.5.
  EXPECT_EQ(red->specularWidth, 0.5f);
  EXPECT_EQ(red->specularStrength, 0.5f);
  EXPECT_EQ(red->specularColorOn, 0);

  EXPECT_EQ(glow->luminanceOn, 1);
  EXPECT_EQ(glow->specularOn, 1);
  EXPECT_FLOAT_EQ(glow->specularWidth, 0.25f);
  EXPECT_FLOAT_EQ(glow->specularStrength, 0.75f);
  EXPECT_EQ(glow->specularColorOn, 1);
  EXPECT_FLOAT_EQ(glow->specularColor.y, 0.5f);
  // Glow's colour of 0.8 plus its luminance of 0.5 in x would be 1.3, but the expected 1.0 shows
  // the sum is capped at 1 per channel; y and z get no luminance and stay at 0.8.
  const FVector sum = glow->ColourPlusLuminance();
  EXPECT_FLOAT_EQ(sum.x, 1.0f);
  EXPECT_FLOAT_EQ(sum.y, 0.8f);
  EXPECT_FLOAT_EQ(sum.z, 0.8f);
  MaterialInfo::Release(red);
  MaterialInfo::Release(glow);
  // Release takes the pointer itself and clears it, so red reads as null afterwards.
  EXPECT_EQ(red, nullptr);
}

// A restricted texture tag whose material is missing, or is not a standard material, is
// reported and skipped.
TEST_F(MaterialTest, RestrictedTagWithoutAStandardMaterialIsReportedAndSkipped) {
  struct Case {
    bool dropMaterial;
    const char* message;
  } cases[] = {{true, "mat==NULL"}, {false, "mat!=Mmaterial"}};
  for (const Case& c : cases) {
    TestScene scene(CameraScene(
        MeshUnder("", std::string(kSelections) +
                          R"(, {"type": "texture", "material": "Green", "restriction": "A"},
                             {"type": "texture", "material": "Blue", "restriction": "B"})"),
        kMaterials));
    // The mesh's tags are the two selections, then Green on A, then Blue on B; two steps from the
    // first tag reach the Green texture tag.
    HostNodeData* tag = HostObject::FirstTag(scene.Object("Mesh"));
    tag = HostListNode::Next(HostListNode::Next(tag));
    auto* texture = static_cast<hostapp::SceneTag*>(tag);
    if (c.dropMaterial) {
      texture->material = nullptr;
    } else {
      texture->material->type = kHostMaterialStandard + 1;
    }
    // Building the scene may already write to the console, so clearing it leaves only what the
    // object's build reports.
    ClearConsole();
    auto object = Object(scene);
    EXPECT_EQ(Console(), std::vector<std::string>{c.message});
    // The broken Green tag adds no record, so polygon 0, which lies only in A, falls back to grey,
    // and polygon 1 still takes Blue.
    EXPECT_EQ(object->materials.count, 2);
    EXPECT_EQ(ColourLetter(object->MaterialForPolygon(0)), 'g');
    EXPECT_EQ(ColourLetter(object->MaterialForPolygon(1)), 'B');
  }
}

}  // namespace
