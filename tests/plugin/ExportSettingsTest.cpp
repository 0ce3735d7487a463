#include <gtest/gtest.h>

#include "host/HostContainer.h"
#include "host/HostDocument.h"
#include "platform/hostapp/Document.h"
#include "platform/hostapp/Memory.h"
#include "plugin/ExportSettings.h"
#include "plugin/SettingFields.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/DistinctSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestScene.h"

namespace {

class ExportSettingsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scene_.MakeActive();
  }

  // A record with a value in every stored field that differs from the defaults.
  static void FillDistinct(ExportSettings& s) {
    FillDistinctSettings(s, "/tmp/out movie.swf");
    s.lineStyle.lineWidth = 35;  // stored as it is, whatever the dialog allows
  }

  static void ExpectSameVector(const FVector& a, const FVector& b, const char* what) {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.z, b.z) << what;
  }
  static void ExpectSameColour(const RGBA& a, const RGBA& b, const char* what) {
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
    EXPECT_EQ(a.a, b.a) << what;
  }

  static void ExpectSameStoredFields(const ExportSettings& a, const ExportSettings& b) {
    EXPECT_EQ(a.firstFrame, b.firstFrame);
    EXPECT_EQ(a.lastFrame, b.lastFrame);
    EXPECT_EQ(a.renderStyle, b.renderStyle);
    EXPECT_EQ(a.faceMode, b.faceMode);
    EXPECT_EQ(a.frameRate, b.frameRate);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_STREQ(a.outputPath.CText(), b.outputPath.CText());
    ExpectSameVector(a.backgroundColour, b.backgroundColour, "backgroundColour");
    EXPECT_EQ(a.backgroundBrightness, b.backgroundBrightness);
    EXPECT_EQ(a.lineStyle.outlines, b.lineStyle.outlines);
    EXPECT_EQ(a.lineStyle.creases, b.lineStyle.creases);
    EXPECT_EQ(a.lineStyle.creaseAngle, b.lineStyle.creaseAngle);
    EXPECT_EQ(a.lineStyle.lineWidth, b.lineStyle.lineWidth);
    EXPECT_EQ(a.lineStyle.mergeCoplanar, b.lineStyle.mergeCoplanar);
    ExpectSameVector(a.lineStyle.lineColour, b.lineStyle.lineColour, "lineColour");
    EXPECT_EQ(a.lineStyle.lineBrightness, b.lineStyle.lineBrightness);
    EXPECT_EQ(a.lineStyle.transparency, b.lineStyle.transparency);
    EXPECT_EQ(a.htmlPage, b.htmlPage);
    EXPECT_EQ(a.playerMenu, b.playerMenu);
    EXPECT_EQ(a.playerLoop, b.playerLoop);
    EXPECT_EQ(a.playerPlay, b.playerPlay);
    EXPECT_EQ(a.playerQuality, b.playerQuality);
    EXPECT_EQ(a.windowMode, b.windowMode);
    EXPECT_EQ(a.alignH, b.alignH);
    EXPECT_EQ(a.alignV, b.alignV);
    ExpectSameVector(a.backgroundProduct, b.backgroundProduct, "backgroundProduct");
    ExpectSameVector(a.lineStyle.lineProduct, b.lineStyle.lineProduct, "lineProduct");
    ExpectSameColour(a.backgroundRGBA, b.backgroundRGBA, "backgroundRGBA");
    ExpectSameColour(a.lineStyle.lineRGBA, b.lineStyle.lineRGBA, "lineRGBA");
  }

  // The record as stored, read key by key with the type each key holds.
  static void ExpectStoredAs(const HostContainer& r, const ExportSettings& s) {
    EXPECT_EQ(r.ReadInt(1000), 1);
    const std::pair<std::int32_t, std::int32_t> ints[] = {
        {1001, s.firstFrame}, {1002, s.lastFrame},    {1003, s.renderStyle},          {1004, s.faceMode},
        {1005, s.frameRate},  {1006, s.width},        {1007, s.height},               {1014, s.lineStyle.lineWidth},
        {1024, s.playerQuality}, {1025, s.windowMode}, {1026, s.alignH},              {1027, s.alignV}};
    for (const auto& [key, value] : ints) EXPECT_EQ(r.ReadInt(key, -999), value) << key;
    const std::pair<std::int32_t, std::int32_t> bools[] = {
        {1011, s.lineStyle.outlines}, {1012, s.lineStyle.creases}, {1015, s.lineStyle.mergeCoplanar},
        {1020, s.htmlPage},           {1021, s.playerMenu},        {1022, s.playerLoop},
        {1023, s.playerPlay}};
    for (const auto& [key, value] : bools) {
      EXPECT_EQ(r.ReadBool(key, value == 0), value != 0) << key;  // the fallback would be wrong
    }
    const std::pair<std::int32_t, float> reals[] = {{1010, s.backgroundBrightness},
                                                    {1013, s.lineStyle.creaseAngle},
                                                    {1017, s.lineStyle.lineBrightness},
                                                    {1018, s.lineStyle.transparency}};
    for (const auto& [key, value] : reals) EXPECT_EQ(static_cast<float>(r.ReadFloat(key, -999.0)), value) << key;
    const FVector none(-9.0f, -9.0f, -9.0f);
    ExpectSameVector(r.ReadFVector(1009, none), s.backgroundColour, "key 1009");
    ExpectSameVector(r.ReadFVector(1016, none), s.lineStyle.lineColour, "key 1016");
    EXPECT_STREQ(r.ReadText(1008).CText(), s.outputPath.CText());
    EXPECT_FALSE(r.Contains(1019));
  }

  // Puts a raw record into the document's kind-1 data.
  void StoreRecord(const HostContainer& record) {
    HostContainer data = HostDocument::DataOfKind(scene_.document(), 1);
    EXPECT_TRUE(data.WriteContainer(kRavelinPluginId, record));
    ASSERT_TRUE(HostDocument::StoreDataOfKind(scene_.document(), 1, data));
  }

  TestScene scene_{SceneText("")};
};

TEST_F(ExportSettingsTest, DefaultsAndTheirColours) {
  ExportSettings s;
  EXPECT_EQ(s.backgroundRGBA.r, 0);
  EXPECT_EQ(s.backgroundRGBA.a, 255);
  s.SetDefaults();
  EXPECT_EQ(s.renderStyle, 10037);
  EXPECT_EQ(s.faceMode, 10048);
  EXPECT_EQ(s.frameRate, 12);
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 240);
  EXPECT_TRUE(s.outputPath.IsEmpty());
  EXPECT_FLOAT_EQ(s.lineStyle.creaseAngle, 1.0471976f);
  EXPECT_EQ(s.playerQuality, 10067);
  EXPECT_EQ(s.windowMode, 10071);
  EXPECT_EQ(s.alignH, 10076);
  EXPECT_EQ(s.alignV, 10080);
  EXPECT_EQ(s.backgroundRGBA.r, 255);
  EXPECT_EQ(s.backgroundRGBA.b, 255);
  EXPECT_EQ(s.lineStyle.lineRGBA.r, 0);
  EXPECT_EQ(s.lineStyle.lineRGBA.a, 255);
}

TEST_F(ExportSettingsTest, ColourDerivations) {
  struct Case {
    FVector colour;
    float brightness, transparency;
    RGBA background, line;
  };
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f}, 1.0f, 0.5f, {255, 127, 0, 255}, {255, 127, 0, 127}},
      {{1.0f, 1.0f, 1.0f}, 0.5f, 0.0f, {127, 127, 127, 255}, {127, 127, 127, 255}},
      {{0.2f, 0.4f, 0.6f}, 1.0f, 1.0f, {51, 102, 153, 255}, {51, 102, 153, 0}},
      {{2.0f, -0.5f, 0.0f}, 1.0f, 0.0f, {254, 129, 0, 255}, {254, 129, 0, 255}},  // low 8 bits of 510 and -127
  };
  for (const Case& c : cases) {
    ExportSettings s;
    s.backgroundColour = s.lineStyle.lineColour = c.colour;
    s.backgroundBrightness = s.lineStyle.lineBrightness = c.brightness;
    s.lineStyle.transparency = c.transparency;
    s.DeriveColours();
    const RGBA got[2] = {s.backgroundRGBA, s.lineStyle.lineRGBA};
    const RGBA want[2] = {c.background, c.line};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(got[k].r, want[k].r) << c.colour.x;
      EXPECT_EQ(got[k].g, want[k].g) << c.colour.y;
      EXPECT_EQ(got[k].b, want[k].b) << c.colour.z;
      EXPECT_EQ(got[k].a, want[k].a) << c.transparency;
    }
    EXPECT_FLOAT_EQ(s.backgroundProduct.x, c.colour.x * c.brightness);
  }
}

TEST_F(ExportSettingsTest, SaveAndLoadReproduceEveryStoredField) {
  ExportSettings saved;
  FillDistinct(saved);
  saved.currentFrame = 9;
  ExportSettings::SaveToDocument(saved);
  ExportSettings loaded;
  EXPECT_TRUE(ExportSettings::LoadFromDocument(loaded));
  ExpectSameStoredFields(saved, loaded);
  EXPECT_EQ(loaded.currentFrame, 0);  // not stored

  // Every key holds its field with its type, and a second save stores the same record.
  ExpectStoredAs(HostDocument::DataOfKind(scene_.document(), 1).ReadContainer(kRavelinPluginId), saved);
  ExportSettings::SaveToDocument(loaded);
  ExpectStoredAs(HostDocument::DataOfKind(scene_.document(), 1).ReadContainer(kRavelinPluginId), saved);
}

TEST_F(ExportSettingsTest, SavingKeepsOtherPluginsData) {
  HostContainer other;
  EXPECT_TRUE(other.WriteInt(1, 42));
  HostContainer data;
  EXPECT_TRUE(data.WriteContainer(777, other));
  ASSERT_TRUE(HostDocument::StoreDataOfKind(scene_.document(), 1, data));
  ExportSettings s;
  s.SetDefaults();
  ExportSettings::SaveToDocument(s);
  const HostContainer kept = HostDocument::DataOfKind(scene_.document(), 1);
  EXPECT_EQ(kept.ReadContainer(777).ReadInt(1), 42);
  EXPECT_EQ(kept.ReadContainer(kRavelinPluginId).ReadInt(1000), 1);
}

TEST_F(ExportSettingsTest, RecordsThatAreNotThereOrNotMarkedLeaveTheSettingsAlone) {
  ExportSettings s;
  s.SetDefaults();
  ExportSettings::LoadFromDocument(s);  // nothing stored yet
  EXPECT_EQ(s.renderStyle, 10037);

  HostContainer marked2;
  EXPECT_TRUE(marked2.WriteInt(1000, 2));
  EXPECT_TRUE(marked2.WriteInt(1003, 10043));
  StoreRecord(marked2);
  ExportSettings::LoadFromDocument(s);
  EXPECT_EQ(s.renderStyle, 10037);  // key 1000 not 1: ignored whole

  HostContainer markedBool;
  EXPECT_TRUE(markedBool.WriteBool(1000, true));  // 1, but not an int
  EXPECT_TRUE(markedBool.WriteInt(1003, 10043));
  StoreRecord(markedBool);
  ExportSettings::LoadFromDocument(s);
  EXPECT_EQ(s.renderStyle, 10037);

  hostapp::SetActiveDocument(nullptr);
  ExportSettings::LoadFromDocument(s);
  ExportSettings::SaveToDocument(s);  // without a document nothing happens
  EXPECT_EQ(s.renderStyle, 10037);
}

// A record that holds only some keys changes only those settings: every other one keeps the
// value it has without a stored record, and so does a key that holds a value of another type.
TEST_F(ExportSettingsTest, AStoredRecordChangesOnlyTheKeysItHoldsWithTheirTypes) {
  HostContainer partial;
  EXPECT_TRUE(partial.WriteInt(1000, 1));
  EXPECT_TRUE(partial.WriteInt(1003, 10041));
  EXPECT_TRUE(partial.WriteFloat(1005, 25.0));   // frameRate is an int
  EXPECT_TRUE(partial.WriteInt(1011, 0));        // outlines is a bool
  EXPECT_TRUE(partial.WriteInt(1008, 7));        // outputPath is a text
  EXPECT_TRUE(partial.WriteVector(1016, FVector(0.0f, 0.0f, 1.0f)));
  StoreRecord(partial);

  ExportSettings fresh;
  fresh.SetDefaults();
  ExportSettings before;
  FillDistinct(before);
  for (ExportSettings* s : {&fresh, &before}) {
    ExportSettings want;
    ExportSettings::Assign(want, *s);
    want.firstFrame = want.lastFrame = 0;  // the document's own range
    want.renderStyle = 10041;
    want.lineStyle.lineColour = FVector(0.0f, 0.0f, 1.0f);
    want.DeriveColours();
    EXPECT_TRUE(ExportSettings::LoadFromDocument(*s));
    ExpectSameStoredFields(want, *s);
  }
  EXPECT_EQ(fresh.frameRate, 12);
  EXPECT_EQ(fresh.playerQuality, 10067);  // no key 1024
  EXPECT_EQ(fresh.lineStyle.lineRGBA.b, 255);  // derived from the colour just read
}

// Without a range in the stored record, the document's own range, from its start to its end, is
// exported; each end the record gives holds, whether the settings held another range or not.
TEST_F(ExportSettingsTest, AnEndOfTheRangeTheRecordLeavesOutIsTheDocumentsOwn) {
  struct Case {
    const char* name;
    std::int32_t marked;            // key 1000; 0: no record at all
    std::int32_t first, last;       // stored keys 1001 and 1002; -1: left out
    std::int32_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"no record", 0, -1, -1, 15, 75},
      {"a record without a range", 1, -1, -1, 15, 75},
      {"a record that is not marked", 2, 20, 40, 15, 75},
      {"only the first frame stored", 1, 20, -1, 20, 75},
      {"only the last frame stored", 1, -1, 40, 15, 40},
      {"both stored", 1, 20, 40, 20, 40},
  };
  for (const Case& c : cases) {
    // The document runs from 1/2 s to 2 1/2 s at 30 frames per second.
    TestScene scene(R"({"ravelinScene": 1, "document": {"fps": 30, "start": 15, "end": 75},
                        "view": {"editor": {}}, "objects": []})");
    scene.MakeActive();
    if (c.marked != 0) {
      HostContainer record;
      EXPECT_TRUE(record.WriteInt(1000, c.marked));
      EXPECT_TRUE(record.WriteInt(1003, 10043));
      if (c.first >= 0) {
        EXPECT_TRUE(record.WriteInt(1001, c.first));
      }
      if (c.last >= 0) {
        EXPECT_TRUE(record.WriteInt(1002, c.last));
      }
      HostContainer data;
      EXPECT_TRUE(data.WriteContainer(kRavelinPluginId, record));
      ASSERT_TRUE(HostDocument::StoreDataOfKind(scene.document(), 1, data));
    }
    ExportSettings s;
    FillDistinct(s);  // a range of its own, as after an OK on another scene
    ASSERT_NE(s.firstFrame, 15);
    EXPECT_TRUE(ExportSettings::LoadFromDocument(s)) << c.name;
    EXPECT_EQ(s.firstFrame, c.wantFirst) << c.name;
    EXPECT_EQ(s.lastFrame, c.wantLast) << c.name;
  }
  scene_.MakeActive();
}

TEST_F(ExportSettingsTest, AFailedSaveLeavesTheDocumentUnchanged) {
  ExportSettings s;
  s.SetDefaults();
  ExportSettings::SaveToDocument(s);
  FillDistinct(s);
  hostapp::FailAllAllocations();
  ExportSettings::SaveToDocument(s);
  hostapp::ResetAllocationFaults();
  ExportSettings loaded;
  ExportSettings::LoadFromDocument(loaded);
  EXPECT_EQ(loaded.renderStyle, 10037);
  EXPECT_EQ(loaded.frameRate, 12);
}

// Fails the first, second, third ... allocation of a save until one goes through: every failed
// save must leave the stored record as it was, whole, and nothing may leak.
TEST_F(ExportSettingsTest, ASaveFailingAtAnyAllocationStoresAllOrNothing) {
  ExportSettings before;
  before.SetDefaults();
  ExportSettings::SaveToDocument(before);
  ExportSettings after;
  FillDistinct(after);
  EXPECT_GT(SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    ExportSettings::SaveToDocument(after);
    step.Disarm();
    ExportSettings loaded;
    ExportSettings::LoadFromDocument(loaded);
    ExpectSameStoredFields(step.Failed() ? before : after, loaded);
  }),
            0);
}

// Fails the first, second, third ... allocation of a load until one goes through: a load that
// says it failed leaves every setting as it was, and one that says it worked read them all.
TEST_F(ExportSettingsTest, ALoadFailingAtAnyAllocationSaysSoAndChangesNothing) {
  ExportSettings stored;
  FillDistinct(stored);
  ExportSettings::SaveToDocument(stored);
  ExportSettings defaults;
  defaults.SetDefaults();
  int failedLoads = 0;
  SweepAllocationFailures([&](AllocationStep& step) {
    ExportSettings s;
    s.SetDefaults();
    step.Arm();
    const bool answer = ExportSettings::LoadFromDocument(s);
    step.Disarm();
    EXPECT_TRUE(answer || step.Failed());
    if (!answer) ++failedLoads;
    ExpectSameStoredFields(answer ? stored : defaults, s);
  });
  EXPECT_GT(failedLoads, 0);
}

// The ranges an export refuses to leave: a movie side whose twips the header cannot give, a
// frame rate it cannot state. Everything else is taken as it is.
TEST_F(ExportSettingsTest, TheCheckNamesTheFirstSettingAnExportCannotTake) {
  struct Case {
    std::int32_t width, height, frameRate;
    const char* why;  // null: accepted
  };
  const Case cases[] = {
      {320, 240, 12, nullptr},
      {1, 1, 1, nullptr},
      {3276, 3276, 255, nullptr},
      {320, 0, 12, "height must be a whole number from 1 to 3276 (got 0)"},
      {320, -1, 12, "height must be a whole number from 1 to 3276 (got -1)"},
      {-5, 240, 12, "width must be a whole number from 1 to 3276 (got -5)"},
      {2147483647, 240, 12, "width must be a whole number from 1 to 3276 (got 2147483647)"},
      {320, 10043, 12, "height must be a whole number from 1 to 3276 (got 10043)"},
      {65535, 240, 12, "width must be a whole number from 1 to 3276 (got 65535)"},
      {320, 240, 3276, "frameRate must be a whole number from 1 to 255 (got 3276)"},
      {320, 240, 0, "frameRate must be a whole number from 1 to 255 (got 0)"},
  };
  for (const Case& c : cases) {
    ExportSettings s;
    s.SetDefaults();
    s.width = c.width;
    s.height = c.height;
    s.frameRate = c.frameRate;
    s.lineStyle.lineWidth = 35;  // held to 0..20 only by the dialog, never refused
    char why[200] = "";
    EXPECT_EQ(CheckExportSettings(s, why, sizeof why), c.why == nullptr) << c.width << " " << c.height;
    if (c.why) {
      EXPECT_STREQ(why, c.why);
    }
  }
}

// A stored style the converter does not know would make a movie of empty frames.
TEST_F(ExportSettingsTest, CheckRefusesAnUnknownRenderStyle) {
  const std::int32_t styles[] = {10037, 10039, 10041, 10043, 10044, 10045, 10046,
                                 0, -1, 10036, 10038, 10040, 10042, 10047};
  for (const std::int32_t style : styles) {
    ExportSettings s;
    s.SetDefaults();
    s.renderStyle = style;
    char why[200] = "";
    const bool known = style >= 10037 && style <= 10046 && (style >= 10043 || style % 2 == 1);
    EXPECT_EQ(CheckExportSettings(s, why, sizeof why), known) << style;
    if (!known) {
      EXPECT_EQ(std::string(why), "renderStyle must be one of 10037, 10039, 10041, 10043, 10044, 10045, 10046 (got " +
                                      std::to_string(style) + ")");
    }
  }
}

TEST_F(ExportSettingsTest, AssignCopiesEveryFieldAndThePathText) {
  ExportSettings from;
  FillDistinct(from);
  from.currentFrame = 4;
  from.document = scene_.document();
  ExportSettings to;
  ExportSettings::Assign(to, from);
  ExpectSameStoredFields(from, to);
  EXPECT_EQ(to.currentFrame, 4);
  EXPECT_EQ(to.document, scene_.document());
  EXPECT_NE(to.outputPath.Handle(), from.outputPath.Handle());
  EXPECT_TRUE(to.outputPath.SetCString("other.swf"));
  EXPECT_STREQ(from.outputPath.CText(), "/tmp/out movie.swf");
}

}  // namespace
