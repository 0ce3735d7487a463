/*
 * Checks that a scene read by LoadSceneFile and written by SaveSceneFile reads back as the same
 * scene, judged by a census of counts, by the text SceneToText makes and by a few
 * cross-references. It also checks how a save behaves on disk: it follows symbolic links, keeps
 * the target's permissions, leaves no temporary file behind, and on failure leaves the target as
 * it was. Loaded owns each document, so FreeDocument runs at scope end even when an ASSERT returns
 * early. The fixture gives each test its own directory and removes it afterwards. The
 * export-settings test calls SetActiveDocument before SaveToDocument and LoadFromDocument, which
 * take no document argument.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"
#include "plugin/ExportSettings.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// Shared input for most tests here; the spot checks below depend on its content, such as a Box
// with four tags, a Gold material, a Camera and a Backstage object.
const std::string kDemo = std::string(RAVELIN_SOURCE_DIR) + "/examples/demo.json";

// Frees the held document when it leaves scope, so every early return from a failed ASSERT still
// releases what was loaded.
struct Loaded {
  explicit Loaded(HostDocumentData* d) : document(d) {}
  ~Loaded() { hostapp::FreeDocument(document); }
  HostDocumentData* document;
};

class SceneFileRoundTrip : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The file counts in the save tests assume this directory starts with no regular files.
    directory_ = FreshTestDirectory("ravelin-scene");
  }
  void TearDown() override {
    // Also removes the links and subdirectories the tests create, before the host fixture is torn
    // down.
    fs::remove_all(directory_);
    HostFixture::TearDown();
  }
  fs::path directory_;
};

// Counts of everything a document holds, to compare two documents by.
std::string Census(const HostDocumentData& d) {
  // Builds one line per document: the material count, then for each object its name, type and its
  // tag, track, child and polygon counts. For example, an object A of type 5 with two tags and
  // nothing else adds " A:5/2t/0a/0c/0p".
  std::ostringstream out;
  out << d.materials.size() << " materials;";
  for (const hostapp::SceneObject* o : hostapp::AllObjects(d)) {
    out << " " << o->name << ":" << o->type << "/" << o->tags.size() << "t/" << o->tracks.size() << "a/"
        << o->children.size() << "c/" << o->mesh.PolygonCount() << "p";
  }
  // A document without data of kind 1 counts as 0 entries, so "absent" and "empty" give the same
  // census.
  const auto plugin = d.dataByKind.find(1);
  out << "; plugin data " << (plugin == d.dataByKind.end() ? 0 : plugin->second.entries.size());
  return out.str();
}

// Compares a loaded scene with the same scene after a save and a reload. The name and directory
// must come from the path that was loaded, not from the first document.
TEST_F(SceneFileRoundTrip, AWrittenSceneLoadsAsTheSameScene) {
  std::string error;
  Loaded first(hostapp::LoadSceneFile(kDemo, error));
  ASSERT_NE(first.document, nullptr) << error;
  const fs::path saved = directory_ / "saved.json";
  ASSERT_TRUE(hostapp::SaveSceneFile(*first.document, saved.string(), error)) << error;
  Loaded second(hostapp::LoadSceneFile(saved.string(), error));
  ASSERT_NE(second.document, nullptr) << error;
  EXPECT_EQ(Census(*second.document), Census(*first.document));
  EXPECT_EQ(hostapp::SceneToText(*second.document), hostapp::SceneToText(*first.document));
  EXPECT_EQ(second.document->fileName, "saved.json");
  EXPECT_EQ(second.document->directory, directory_.string());

  // Spot checks of what the text comparison could only show by being wrong twice.
  const hostapp::SceneObject* box = hostapp::FindObject(*second.document, "Box");
  ASSERT_NE(box, nullptr);
  // The tag indices follow Box's tag order in the demo file. The tag's material must be the second
  // document's own Gold material object.
  EXPECT_EQ(box->tags[2]->material, hostapp::FindMaterial(*second.document, "Gold"));
  EXPECT_EQ(box->tags[1]->polygons, std::vector<std::int32_t>{3});
  EXPECT_EQ(box->tags[3]->pluginId, 1010209);
  // The scene camera must point at the reloaded document's Camera object, not at an object of the
  // first document.
  EXPECT_EQ(second.document->view.sceneCamera, hostapp::FindObject(*second.document, "Camera"));
  EXPECT_EQ(hostapp::FindObject(*second.document, "Backstage")->visibility, 1);
}

// Objects nested as deep as a scene may go: the saved text stays about the size of the scene
// that was read, and it reads back as the same scene.
TEST_F(SceneFileRoundTrip, ADeeplyNestedSceneIsSavedAtItsOwnSize) {
  std::string objects;
  // Each of the 256 null objects is the only child of the one before it; the second loop closes
  // all of them.
  for (int i = 0; i < 256; ++i) objects += R"({"type": "null", "name": "n)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 0; i < 256; ++i) objects += "]}";
  const std::string text = R"({"ravelinScene": 1, "view": {"editor": {}}, "objects": [)" + objects + "]}";
  const fs::path scene = directory_ / "deep.json";
  // The temporary stream is closed at the end of this statement, so the text is on disk before it
  // is loaded.
  std::ofstream(scene) << text;
  std::string error;
  Loaded first(hostapp::LoadSceneFile(scene.string(), error));
  ASSERT_NE(first.document, nullptr) << error;
  const std::string saved = hostapp::SceneToText(*first.document);
  EXPECT_LT(saved.size(), 40 * text.size());  // each object also gets its position, rotation, ...
  // Saves over the very file the scene was read from.
  ASSERT_TRUE(hostapp::SaveSceneFile(*first.document, scene.string(), error)) << error;
  Loaded second(hostapp::LoadSceneFile(scene.string(), error));
  ASSERT_NE(second.document, nullptr) << error;
  EXPECT_EQ(Census(*second.document), Census(*first.document));
  EXPECT_EQ(hostapp::SceneToText(*second.document), saved);
}

TEST_F(SceneFileRoundTrip, StoredExportSettingsTravelWithTheFile) {
  std::string error;
  Loaded scene(hostapp::LoadSceneFile(kDemo, error));
  ASSERT_NE(scene.document, nullptr) << error;
  // SaveToDocument below writes into whichever document is active, so the scene must be made
  // active first.
  hostapp::SetActiveDocument(scene.document);
  ExportSettings settings;
  settings.SetDefaults();
  // Every value set here differs from what SetDefaults gives, so a value that is lost shows up as
  // a failure.
  settings.renderStyle = kStyleCartoonTwoTone;
  ASSERT_TRUE(settings.outputPath.SetCString("elsewhere/film.swf"));
  settings.lineStyle.transparency = 0.5f;
  settings.lineStyle.creaseAngle = 1.5e17f;  // the dialog's angle has no practical bound
  ExportSettings::SaveToDocument(settings);
  const fs::path saved = directory_ / "settings.json";
  ASSERT_TRUE(hostapp::SaveSceneFile(*scene.document, saved.string(), error)) << error;

  Loaded again(hostapp::LoadSceneFile(saved.string(), error));
  ASSERT_NE(again.document, nullptr) << error;
  hostapp::SetActiveDocument(again.document);
  ExportSettings loaded;
  ExportSettings::LoadFromDocument(loaded);
  // Leaves no active document behind once `again` is freed at scope end.
  hostapp::SetActiveDocument(nullptr);
  EXPECT_EQ(loaded.renderStyle, kStyleCartoonTwoTone);
  EXPECT_STREQ(loaded.outputPath.CText(), "elsewhere/film.swf");
  // A transparency of 0.5 gives 0.5 of 255, which is 127.5, and that is read back as 127.
  EXPECT_EQ(loaded.lineStyle.lineRGBA.a, 127);
  // The test never sets this value, so it comes from SetDefaults and must survive the save.
  EXPECT_EQ(loaded.playerQuality, 10067);
  // An exact comparison: the saved text must carry the float in full.
  EXPECT_EQ(loaded.lineStyle.creaseAngle, 1.5e17f);
}

// A scene saved through a link goes where the link points, with that file's permissions; the
// link stays a link.
TEST_F(SceneFileRoundTrip, SavingThroughALinkReplacesTheFileItNames) {
  std::string error;
  Loaded scene(hostapp::LoadSceneFile(kDemo, error));
  ASSERT_NE(scene.document, nullptr) << error;
  fs::create_directories(directory_ / "real");
  std::ofstream(directory_ / "real" / "scene.json") << "old";
  fs::permissions(directory_ / "real" / "scene.json", fs::perms(0640));
  // The chain second.json → link.json → real/scene.json is two links deep; both links are relative
  // to the directory they are in.
  fs::create_symlink("real/scene.json", directory_ / "link.json");
  fs::create_symlink("link.json", directory_ / "second.json");
  ASSERT_TRUE(hostapp::SaveSceneFile(*scene.document, (directory_ / "second.json").string(), error)) << error;
  EXPECT_TRUE(fs::is_symlink(directory_ / "link.json"));
  EXPECT_TRUE(fs::is_symlink(directory_ / "second.json"));
  Loaded again(hostapp::LoadSceneFile((directory_ / "real" / "scene.json").string(), error));
  ASSERT_NE(again.document, nullptr) << error;
  EXPECT_EQ(hostapp::SceneToText(*again.document), hostapp::SceneToText(*scene.document));
  // The save replaced the real file but kept its 0640 permissions.
  EXPECT_EQ(fs::status(directory_ / "real" / "scene.json").permissions(), fs::perms(0640));

  // A link that names itself can never be resolved, so the save must fail with the system's loop
  // message.
  fs::create_symlink("loop.json", directory_ / "loop.json");
  EXPECT_FALSE(hostapp::SaveSceneFile(*scene.document, (directory_ / "loop.json").string(), error));
  EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

// A scene whose name is as long as the system allows is saved too: the temporary beside it must
// not need a longer name.
TEST_F(SceneFileRoundTrip, ASceneWithTheLongestNameIsSaved) {
  std::string error;
  Loaded scene(hostapp::LoadSceneFile(kDemo, error));
  ASSERT_NE(scene.document, nullptr) << error;
  // 250 characters plus ".json" makes a 255-character name, the usual limit for one path
  // component.
  const fs::path saved = directory_ / (std::string(250, 'n') + ".json");
  ASSERT_TRUE(hostapp::SaveSceneFile(*scene.document, saved.string(), error)) << error;
  Loaded again(hostapp::LoadSceneFile(saved.string(), error));
  ASSERT_NE(again.document, nullptr) << error;
  int files = 0;
  // Exactly one regular file may remain, the saved scene, so the temporary beside it was renamed
  // into place.
  for (const auto& entry : fs::directory_iterator(directory_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SceneFileRoundTrip, AFailedSaveKeepsWhatWasThere) {
  std::string error;
  Loaded scene(hostapp::LoadSceneFile(kDemo, error));
  ASSERT_NE(scene.document, nullptr) << error;
  // The target is a directory: the rename fails, the directory and its content stay, and the
  // temporary file is gone.
  const fs::path target = directory_ / "occupied";
  fs::create_directories(target / "inside");
  EXPECT_FALSE(hostapp::SaveSceneFile(*scene.document, target.string(), error));
  // The message starts with the target path and "cannot be written (", followed by the reason.
  EXPECT_EQ(error.rfind(target.string() + ": cannot be written (", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(directory_)) files += entry.is_regular_file();
  // No regular file remains, so the temporary written before the failed rename was removed.
  EXPECT_EQ(files, 0);

  // A missing parent directory also fails the save; the message is not checked.
  EXPECT_FALSE(hostapp::SaveSceneFile(*scene.document, (directory_ / "missing" / "x.json").string(), error));
}

TEST(SceneExamples, AllLoad) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(std::string(RAVELIN_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".json") continue;
    std::string error;
    Loaded scene(hostapp::LoadSceneFile(entry.path().string(), error));
    EXPECT_NE(scene.document, nullptr) << error;
    ++count;
  }
  // Requiring at least two files keeps an empty or wrong directory from passing silently.
  EXPECT_GE(count, 2);
}

TEST(SceneExamples, TheDocumentedExampleLoads) {
  std::ifstream in(std::string(RAVELIN_SOURCE_DIR) + "/docs/scene-format.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const std::string fence = "```json\n";
  const auto begin = doc.find(fence);
  ASSERT_NE(begin, std::string::npos);
  // The closing fence is searched for after the opening one. If it is missing, `end` is npos and
  // substr takes the rest of the text.
  const auto end = doc.find("```", begin + fence.size());
  std::string error;
  // "example" is the name used in any error message.
  Loaded scene(hostapp::ParseScene(doc.substr(begin + fence.size(), end - begin - fence.size()), "example", error));
  EXPECT_NE(scene.document, nullptr) << error;
}

}  // namespace
