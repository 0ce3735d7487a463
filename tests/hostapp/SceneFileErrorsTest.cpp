/*
 * Checks that the scene loader refuses each broken input with one exact message naming the file
 * and where the fault lies. Text that is not JSON, or a number beyond double range, is placed by
 * line and column; content that breaks a rule is placed by a path such as objects[1].polygons[0].
 * Most cases take one known-good scene and change a single substring, so the base case that loads
 * it unchanged must pass for the others to mean anything. LoadSceneFile is also checked for
 * unreadable paths and for files it must refuse without reading.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/hostapp/Document.h"
#include "platform/hostapp/SceneFile.h"
#include "tests/support/TestDirectory.h"

namespace {

// A valid scene that each case breaks in one place.
const std::string kValid = R"({
  "ravelinScene": 1,
  "document": {"fps": 30, "start": 0, "end": 90},
  "view": {"camera": "Cam"},
  "materials": [{"name": "Red", "color": {"color": [1, 0, 0]}}],
  "objects": [
    {"type": "camera", "name": "Cam", "position": [0, 0, -10]},
    {"type": "polygon", "name": "Tri", "points": [[0, 0, 0], [0, 1, 0], [1, 0, 0]],
     "polygons": [[0, 1, 2]],
     "tags": [{"type": "texture", "material": "Red"}, {"type": "selection", "name": "All", "polygons": [0]}]},
    {"type": "cube", "name": "Box", "size": [1, 1, 1], "segments": [1, 1, 1]}
  ]
})";

std::string Replace(const std::string& from, const std::string& to) {
  std::string text = kValid;
  const auto at = text.find(from);
  // An absent from is a broken case rather than a loader fault: it fails here, and the unchanged
  // scene is returned.
  EXPECT_NE(at, std::string::npos) << from;
  // std::string::replace edits text in place and answers a reference to it, which the return
  // copies out.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Nulls nested `depth` deep, each the only child of the one above.
std::string Nested(int depth) {
  // Built inside out: n0 is innermost, and each pass wraps the text so far as the only child of a
  // new null, so depth 300 puts n299 at the top with 299 levels of children below it.
  std::string objects = "{\"type\": \"null\", \"name\": \"n0\"}";
  for (int i = 1; i < depth; ++i) {
    objects = "{\"type\": \"null\", \"name\": \"n" + std::to_string(i) + "\", \"children\": [" + objects + "]}";
  }
  // The view names an editor, one of the two forms a view allows, so nothing but the nesting is
  // wrong.
  return "{\"ravelinScene\": 1, \"view\": {\"editor\": {}}, \"objects\": [" + objects + "]}";
}

// One refused input: name becomes the case's test name, text is the whole file, and message is the
// exact error expected.
struct BadFile {
  const char* name;
  std::string text;
  std::string message;
};

// Each BadFile value runs as its own case, named by the lambda at the end of the instantiation.
class SceneFileErrors : public ::testing::TestWithParam<BadFile> {};

// Guards the cases below: if kValid itself failed to load, each broken variant could be refused
// for the wrong reason.
TEST(SceneFileErrorsBase, TheValidSceneLoads) {
  std::string error;
  // Loaded under the same file name the cases use, so every expected message begins with
  // scene.json.
  HostDocumentData* document = hostapp::ParseScene(kValid, "scene.json", error);
  ASSERT_NE(document, nullptr) << error;
  hostapp::FreeDocument(document);
}

// Each case must give a null document and exactly the expected message, so any change in a
// message's wording shows up here.
TEST_P(SceneFileErrors, AreRefusedWithFilePlaceAndProblem) {
  std::string error;
  HostDocumentData* document = hostapp::ParseScene(GetParam().text, "scene.json", error);
  EXPECT_EQ(document, nullptr);
  hostapp::FreeDocument(document);
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadFile{"NotJson", "{\"ravelinScene\": 1,\n  \"view\": ", "scene.json: line 2, column 11: not valid JSON (while parsing value: unexpected end of input; expected '[', '{', or a literal)"},
        BadFile{"NulByteAfterTheScene", kValid + std::string("\0{\"garbage", 10),
                "scene.json: line 13, column 2: not valid JSON (a NUL byte)"},
        BadFile{"NulCharacterInAKey", Replace("\"name\": \"Box\"", "\"na\\u0000me\": \"Box\""),
                "scene.json: objects[2]: unknown key \"na\\u0000me\" for a cube"},
        BadFile{"NulCharacterInAText", Replace("\"name\": \"Box\"", "\"name\": \"Bo\\u0000x\""),
                "scene.json: objects[2].name: must not hold a NUL character (\\u0000)"},
        BadFile{"NanLiteral", Replace("\"fps\": 30", "\"fps\": NaN"),
                "scene.json: line 3, column 23: not valid JSON (while parsing value: invalid literal; last read: '\"fps\": N')"},
        BadFile{"TrailingComma", Replace("\"end\": 90}", "\"end\": 90,}"),
                "scene.json: line 3, column 49: not valid JSON (while parsing object key: unexpected '}'; expected string literal)"},
        BadFile{"MissingColon", Replace("\"fps\": 30", "\"fps\" 30"),
                "scene.json: line 3, column 23: not valid JSON (while parsing object separator: unexpected number literal; expected ':')"},
        BadFile{"InfiniteNumber", Replace("\"end\": 90", "\"end\": 1e999"),
                "scene.json: line 3, column 50: a number is too large (it would be infinite)"},
        BadFile{"HugeNumber", Replace("[0, 0, -10]", "[0, 0, -1e20]"),
                "scene.json: objects[0].position[2]: is too large (at most 1e15 either way)"},
        BadFile{"TopLevelNotObject", "[1, 2]", "scene.json: top level: must be an object"},
        BadFile{"WrongVersion", Replace("\"ravelinScene\": 1", "\"ravelinScene\": 2"),
                "scene.json: ravelinScene: must be 1 (the only version there is)"},
        BadFile{"WrongTypeNumber", Replace("\"fps\": 30", "\"fps\": \"thirty\""), "scene.json: document.fps: must be a number"},
        BadFile{"FractionalFps", Replace("\"fps\": 30", "\"fps\": 29.97"),
                "scene.json: document.fps: must be a whole number between 1 and 100000"},
        BadFile{"WrongTypeArray", Replace("\"position\": [0, 0, -10]", "\"position\": 5"),
                "scene.json: objects[0].position: must be an array of 3 numbers"},
        BadFile{"UnknownObjectType", Replace("\"type\": \"cube\"", "\"type\": \"teapot\""),
                "scene.json: objects[2].type: unknown object type \"teapot\" (the types are null, polygon, light, camera, cube, "
                "plane, sphere, cylinder, torus)"},
        BadFile{"UnknownTagType", Replace("\"type\": \"texture\"", "\"type\": \"sticker\""),
                "scene.json: objects[1].tags[0].type: unknown tag type \"sticker\" (the types are texture, selection, phong, "
                "lineStyle, plugin)"},
        // Colours are fractions of 1: one given as 0 to 255 would be taken as white.
        BadFile{"MaterialColourOf255", Replace("\"color\": [1, 0, 0]", "\"color\": [50, 80, 255]"),
                "scene.json: materials[0].color.color[0]: a colour component must lie between 0 and 1 (got 50; for 0 "
                "to 255, divide by 255)"},
        BadFile{"NegativeLightColour", Replace("{\"type\": \"cube\"", "{\"type\": \"light\", \"name\": \"L\", \"color\": [1, -0.5, 1]}, {\"type\": \"cube\""),
                "scene.json: objects[2].color[1]: a colour component must lie between 0 and 1 (got -0.5; for 0 to 255, "
                "divide by 255)"},
        BadFile{"LightColourTrack", Replace("{\"type\": \"cube\"", "{\"type\": \"light\", \"name\": \"L\", \"animation\": {\"color\": {\"keys\": [[0, [1, 1, 1]], [9, [1, 1, 2]]]}}}, {\"type\": \"cube\""),
                "scene.json: objects[2].animation.color.keys[1][1][2]: a colour component must lie between 0 and 1 (got "
                "2; for 0 to 255, divide by 255)"},
        BadFile{"LineStyleColour", Replace("{\"type\": \"texture\", \"material\": \"Red\"}", "{\"type\": \"lineStyle\", \"lineColor\": [0, 0, 1.5]}"),
                "scene.json: objects[1].tags[0].lineColor[2]: a colour component must lie between 0 and 1 (got 1.5; "
                "for 0 to 255, divide by 255)"},
        BadFile{"StoredBackgroundColour", Replace("\"ravelinScene\": 1,", "\"ravelinScene\": 1, \"pluginData\": {\"1008095\": {\"container\": {\"1000\": {\"int\": 1}, \"1009\": {\"vector\": [255, 255, 255]}}}},"),
                "scene.json: pluginData.1008095.container.1009.vector[0]: a colour component must lie between 0 and 1 "
                "(got 255; for 0 to 255, divide by 255)"},
        BadFile{"PointIndexOutOfRange", Replace("[[0, 1, 2]]", "[[0, 1, 2], [0, 1, 12]]"),
                "scene.json: objects[1].polygons[1]: point index 12 is out of range (the object has 3 points)"},
        BadFile{"NegativePointIndex", Replace("[[0, 1, 2]]", "[[0, -1, 2]]"),
                "scene.json: objects[1].polygons[0]: point index -1 is out of range (the object has 3 points)"},
        BadFile{"TwoPointPolygon", Replace("[[0, 1, 2]]", "[[0, 1]]"),
                "scene.json: objects[1].polygons[0]: a polygon has 3 or 4 points, not 2"},
        BadFile{"FivePointPolygon", Replace("[[0, 1, 2]]", "[[0, 1, 2, 0, 1]]"),
                "scene.json: objects[1].polygons[0]: a polygon has 3 or 4 points, not 5"},
        BadFile{"SelectionIndexOutOfRange", Replace("\"polygons\": [0]}", "\"polygons\": [1]}"),
                "scene.json: objects[1].tags[1].polygons[0]: polygon index 1 is out of range (the object has 1 polygons)"},
        BadFile{"MissingMaterial", Replace("\"material\": \"Red\"", "\"material\": \"Blue\""),
                "scene.json: objects[1].tags[0].material: there is no material \"Blue\""},
        BadFile{"DuplicateObjectName", Replace("\"name\": \"Box\"", "\"name\": \"Tri\""),
                "scene.json: objects[2].name: an object \"Tri\" exists already"},
        BadFile{"DuplicateMaterialName", Replace("[{\"name\": \"Red\", \"color\": {\"color\": [1, 0, 0]}}]",
                                                 "[{\"name\": \"Red\"}, {\"name\": \"Red\"}]"),
                "scene.json: materials[1].name: a material \"Red\" exists already"},
        BadFile{"DuplicateSelectionName", Replace("{\"type\": \"selection\", \"name\": \"All\", \"polygons\": [0]}",
                                                  "{\"type\": \"selection\", \"name\": \"All\"}, {\"type\": \"selection\", \"name\": \"All\"}"),
                "scene.json: objects[1].tags[2].name: the object has a selection \"All\" already"},
        BadFile{"NegativeSize", Replace("\"size\": [1, 1, 1]", "\"size\": [1, -1, 1]"),
                "scene.json: objects[2].size[1]: a size must not be negative"},
        BadFile{"NegativeSegments", Replace("\"segments\": [1, 1, 1]", "\"segments\": [1, 1, -2]"),
                "scene.json: objects[2].segments[2]: a segment count must lie between 1 and 4096, not -2"},
        BadFile{"TooManyPolygons", Replace("\"segments\": [1, 1, 1]", "\"segments\": [4096, 4096, 1]"),
                "scene.json: objects[2].segments: would make 33570816 polygons (at most 4000000)"},
        BadFile{"UnknownTopLevelKey", Replace("\"ravelinScene\": 1,", "\"ravelinScene\": 1, \"colour\": 3,"),
                "scene.json: top level: unknown key \"colour\""},
        BadFile{"KeyOfAnotherType", Replace("\"size\": [1, 1, 1]", "\"radius\": 3"),
                "scene.json: objects[2]: unknown key \"radius\" for a cube"},
        BadFile{"MissingView", Replace("\"view\": {\"camera\": \"Cam\"},", ""), "scene.json: top level: missing \"view\""},
        BadFile{"ViewCameraMissing", Replace("\"camera\": \"Cam\"", "\"camera\": \"Nobody\""),
                "scene.json: view.camera: there is no object \"Nobody\""},
        BadFile{"ViewCameraNotACamera", Replace("\"camera\": \"Cam\"", "\"camera\": \"Box\""),
                "scene.json: view.camera: \"Box\" is no camera"},
        BadFile{"ViewWithoutCamera", Replace("{\"camera\": \"Cam\"}", "{}"),
                "scene.json: view: must name either \"camera\" or \"editor\""},
        BadFile{"KeysOutOfOrder", Replace("\"type\": \"cube\"", "\"type\": \"cube\", \"animation\": {\"position\": {\"keys\": [[10, [0, 0, 0]], [5, [1, 1, 1]]]}}"),
                "scene.json: objects[2].animation.position.keys[1][0]: frames must ascend"},
        BadFile{"FocusTrackOnCube", Replace("\"type\": \"cube\"", "\"type\": \"cube\", \"animation\": {\"focus\": {\"keys\": [[0, 36]]}}"),
                "scene.json: objects[2].animation.focus: only a camera has this track"},
        BadFile{"BadContainerKey", Replace("\"ravelinScene\": 1,", "\"ravelinScene\": 1, \"pluginData\": {\"abc\": {\"int\": 1}},"),
                "scene.json: pluginData.abc: a container key must be a whole number of 32 bits"},
        BadFile{"BadContainerValue", Replace("\"ravelinScene\": 1,", "\"ravelinScene\": 1, \"pluginData\": {\"7\": {\"int\": 1.5}},"),
                "scene.json: pluginData.7.int: must be a whole number between -2147483648 and 2147483647"},
        BadFile{"ZeroTimeDenominator", Replace("\"ravelinScene\": 1,", "\"ravelinScene\": 1, \"pluginData\": {\"7\": {\"time\": [1, 0]}},"),
                "scene.json: pluginData.7.time[1]: must be a whole number between 1 and 9223372036854775807"},
        BadFile{"NestedTooDeep", Nested(300),
                "scene.json: objects[0]" + [] {
                  // The expected path runs from objects[0] through 257 children steps.
                  std::string path;
                  for (int i = 0; i < 257; ++i) path += ".children[0]";
                  // Dropping the last three characters removes the final [0], leaving objects[0],
                  // then 256 .children[0] steps and a bare .children, so the message points at the
                  // children array of the object reached after 256 steps.
                  return path.substr(0, path.size() - 3);
                }() + ": objects nest more than 256 deep"},
        BadFile{"EndBeforeStart", Replace("\"start\": 0", "\"start\": 100"), "scene.json: document.end: must not lie before the start"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A file that cannot be opened is reported as the path, then cannot be read, with the system's
// reason in parentheses.
TEST(SceneFileLoad, AMissingFileNamesTheFile) {
  std::string error;
  EXPECT_EQ(hostapp::LoadSceneFile("/nonexistent/dir/scene.json", error), nullptr);
  EXPECT_EQ(error, "/nonexistent/dir/scene.json: cannot be read (No such file or directory)");
}

// What is not a regular file is refused before a byte is read: a pipe without a writer would
// wait for ever and a device could be read without end.
TEST(SceneFileLoad, OnlyARegularFileOfAScenesSizeIsRead) {
  namespace fs = std::filesystem;
  // A folder, a FIFO and an oversized file are all created here and removed at the end.
  const fs::path dir = FreshTestDirectory("ravelin-scene-kinds");
  fs::create_directories(dir / "folder.json");
  // mkfifo answers 0 on success; the FIFO is made with owner read and write only (0600), and no
  // writer is ever opened on it.
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  {
    // The inner scope closes the stream, so the whole file is written out before it is loaded.
    std::ofstream big(dir / "big.json", std::ios::binary);
    big << "{\"ravelinScene\": 1, \"x\": \"";
    const std::string block(1 << 20, 'x');
    // 65 blocks of 1 MiB (1 << 20 bytes) plus the wrapping text put the file just over 64 MiB,
    // even though it begins like a valid scene.
    for (int i = 0; i < 65; ++i) big << block;
    big << "\"}";
  }
  struct Case {
    std::string path, error;
  };
  // /dev/zero is a character device and gets the same message as the FIFO; only a directory gets
  // its own wording.
  const Case cases[] = {
      {(dir / "folder.json").string(), "is a directory, not a scene file"},
      {(dir / "pipe.json").string(), "is not a regular file, not a scene file"},
      {"/dev/zero", "is not a regular file, not a scene file"},
      {(dir / "big.json").string(), "is larger than 64 MiB, more than a scene file holds"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(hostapp::LoadSceneFile(c.path, error), nullptr) << c.path;
    // The message is the path as given, then a colon and the reason.
    EXPECT_EQ(error, c.path + ": " + c.error);
  }
  fs::remove_all(dir);
}

}  // namespace
