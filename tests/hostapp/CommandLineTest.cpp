/*
 * Checks the command-line parser. It turns a scene file name and options into a list of gadget
 * changes (presses, choices, numbers, flags, colours, percentages and text), or into a one-line
 * error that names the option and the value it got. The cases cover the order the changes come out
 * in, choice names versus numbers, range and format refusals, values after an equals sign, and the
 * "--" separator. They also check how relative output paths are resolved from the working folder,
 * and that the help text names every option.
 */
#include "platform/hostapp/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using hostapp::CommandLine;
using hostapp::GadgetChange;
using Kind = GadgetChange::Kind;

// Wraps the parser so each test is a single call with a list of arguments; on refusal it returns
// false and fills error.
bool Parse(const std::vector<std::string>& arguments, CommandLine& options, std::string& error) {
  return hostapp::ParseCommandLine(arguments, options, error);
}

TEST(CommandLineOptions, BecomeGadgetChangesWithRenderSettingsAndPresetFirst) {
  CommandLine options;
  std::string error;
  // The eight options give eight changes, but not in typed order: the press and the preset come
  // out first, ahead of the width typed before them, and the rest follow in the order given.
  ASSERT_TRUE(Parse({"scene.json", "--width", "640", "--size-preset", "1920x1080", "--style",
                     "filled", "--take-render-settings", "--no-loop", "--background", "#FF8000",
                     "--line-transparency", "50", "--output", "out/movie"},
                    options, error))
      << error;
  EXPECT_EQ(options.scene, "scene.json");
  ASSERT_EQ(options.changes.size(), 8u);
  const auto& c = options.changes;
  EXPECT_EQ(c[0].gadget, 10009);
  EXPECT_EQ(c[0].kind, Kind::Press);
  EXPECT_EQ(c[1].gadget, 10014);
  EXPECT_EQ(c[1].intValue, 10028);
  EXPECT_EQ(c[2].gadget, 10012);  // after the preset, so the typed width wins
  EXPECT_EQ(c[2].intValue, 640);
  EXPECT_EQ(c[3].intValue, 10043);
  EXPECT_EQ(c[4].gadget, 10062);
  EXPECT_FALSE(c[4].flag);
  EXPECT_EQ(c[5].kind, Kind::Colour);
  // #FF8000 gives FF = 255, so 1.0 for red, and 80 = 128, so 128/255 for green.
  EXPECT_FLOAT_EQ(c[5].rgb[0], 1.0f);
  EXPECT_FLOAT_EQ(c[5].rgb[1], 128.0f / 255.0f);
  EXPECT_EQ(c[6].real, 50.0);
  EXPECT_EQ(c[6].gadget, 10060);
  EXPECT_EQ(c[7].text, std::filesystem::current_path().string() + "/out/movie");  // from here
}

// Each case adds one choice option after the scene and expects a single change with the listed
// gadget and value. A digit string is taken when it is one of the option's values, as 10045 is
// here; 10038 is refused among the error cases.
TEST(CommandLineOptions, StyleAndOtherChoicesTakeNamesOrTheStyleNumber) {
  struct Case {
    std::vector<std::string> arguments;
    std::int32_t gadget, value;
  };
  const Case cases[] = {
      {{"--style", "wire-frame"}, 10035, 10037},
      {{"--style", "10045"}, 10035, 10045},
      {{"--style", "cartoon-two-tone"}, 10035, 10046},
      {{"--faces", "flipped"}, 10047, 10049},
      {{"--quality", "best"}, 10064, 10069},
      {{"--window-mode", "transparent"}, 10070, 10073},
      {{"--align-h", "left"}, 10074, 10075},
      {{"--align-v", "bottom"}, 10078, 10081},
  };
  for (const auto& test : cases) {
    std::vector<std::string> arguments = {"s.json"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    CommandLine options;
    std::string error;
    ASSERT_TRUE(Parse(arguments, options, error)) << error;
    ASSERT_EQ(options.changes.size(), 1u);
    // test.arguments[1] is the value, so a failure names the choice that went wrong.
    EXPECT_EQ(options.changes[0].gadget, test.gadget) << test.arguments[1];
    EXPECT_EQ(options.changes[0].intValue, test.value) << test.arguments[1];
  }
}

TEST(CommandLineOptions, RefuseNonsenseValuesWithAClearError) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // The refusals cover out-of-range values (width 1 to 3276, fps 1 to 255) and trailing text such
  // as '12px'. They cover numbers that are not finite or overflow ('nan' and '1e308' for angles,
  // '1e400' for percentages) and malformed colours. They cover values on options that take none,
  // unknown options with or without '=', a last frame before the first, a missing value and a
  // second scene name. The error quotes the raw value, or the whole argument for '--html=yes'.
  const Case cases[] = {
      {{"--width", "0"}, "--width: must be a whole number from 1 to 3276 (got '0')"},
      {{"--height", "-240"}, "--height: must be a whole number from 1 to 3276 (got '-240')"},
      {{"--width", "3277"}, "--width: must be a whole number from 1 to 3276 (got '3277')"},
      {{"--width", "12px"}, "--width: must be a whole number from 1 to 3276 (got '12px')"},
      {{"--fps", "0"}, "--fps: must be a whole number from 1 to 255 (got '0')"},
      {{"--fps", "256"}, "--fps: must be a whole number from 1 to 255 (got '256')"},
      {{"--style", "oil-paint"},
       "--style: must be one of wire-frame, hidden-lines, lines-by-colour, filled, "
       "cartoon-quantized, cartoon-snapped-normals, cartoon-two-tone (or its number) "
       "(got 'oil-paint')"},
      {{"--style", "10038"},
       "--style: must be one of wire-frame, hidden-lines, lines-by-colour, filled, "
       "cartoon-quantized, cartoon-snapped-normals, cartoon-two-tone (or its number) "
       "(got '10038')"},
      {{"--background", "#12345"},
       "--background: must be a colour, #RRGGBB or R,G,B with channels 0 to 1 (got '#12345')"},
      {{"--line-colour", "1,0"},
       "--line-colour: must be a colour, #RRGGBB or R,G,B with channels 0 to 1 (got '1,0')"},
      {{"--line-colour", "1,0,2"},
       "--line-colour: must be a colour, #RRGGBB or R,G,B with channels 0 to 1 (got '1,0,2')"},
      {{"--background", "#GG0000"},
       "--background: must be a colour, #RRGGBB or R,G,B with channels 0 to 1 (got '#GG0000')"},
      {{"--background-brightness", "1.5"},
       "--background-brightness: must be a number from 0 to 1 (got '1.5')"},
      {{"--line-transparency", "101"},
       "--line-transparency: must be a percentage from 0 to 100 (got '101')"},
      {{"--crease-angle", "nan"}, "--crease-angle: must be a number of degrees from 0 to 180 (got 'nan')"},
      {{"--crease-angle", "1e308"}, "--crease-angle: must be a number of degrees from 0 to 180 (got '1e308')"},
      {{"--crease-angle", "-10"}, "--crease-angle: must be a number of degrees from 0 to 180 (got '-10')"},
      {{"--crease-angle", "400"}, "--crease-angle: must be a number of degrees from 0 to 180 (got '400')"},
      {{"--crease-angle=180.5"}, "--crease-angle: must be a number of degrees from 0 to 180 (got '180.5')"},
      {{"--width=0"}, "--width: must be a whole number from 1 to 3276 (got '0')"},
      {{"--html=yes"}, "--html: takes no value (got '--html=yes')"},
      {{"--save-settings=no"}, "--save-settings: takes no value (got '--save-settings=no')"},
      {{"--colour=red"}, "--colour: unknown option (see ravelin --help)"},
      {{"--line-transparency", "1e400"}, "--line-transparency: must be a percentage from 0 to 100 (got '1e400')"},
      {{"--first-frame", "5", "--last-frame", "1"}, "--last-frame: must not come before --first-frame 5 (got '1')"},
      {{"--first-frame", "1.5"}, "--first-frame: must be a whole number (got '1.5')"},
      {{"--size-preset", "100x100"},
       "--size-preset: must be one of 160x120, 320x240, 384x288, 480x360, 640x480, 720x486, "
       "756x480, 768x576, 720x576, 800x600, 1024x768, 1280x1024, 1280x720, 1920x1080, "
       "2000x1125, 2048x1366, 2048x1536, 1248x384, 2048x768 (got '100x100')"},
      {{"--width"}, "--width: needs a value"},
      {{"--colour", "red"}, "--colour: unknown option (see ravelin --help)"},
      {{"other.json"}, "other.json: only one scene file can be exported (the first was s.json)"},
  };
  for (const auto& test : cases) {
    std::vector<std::string> arguments = {"s.json"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    CommandLine options;
    // Setting the scene first shows that a failed parse leaves options.scene as it was, even
    // though 's.json' came before the bad option.
    options.scene = "untouched";
    std::string error;
    EXPECT_FALSE(Parse(arguments, options, error)) << test.arguments[0];
    EXPECT_EQ(error, test.error);
    EXPECT_EQ(options.scene, "untouched");
  }
}

// A range that starts and ends at one frame holds that frame: only a last frame before the first
// is a slip.
TEST(CommandLineOptions, TakeARangeOfOneFrame) {
  // Both changes carry 5: equal first and last frames pass the check that refuses 5 followed by 1.
  CommandLine options;
  std::string error;
  ASSERT_TRUE(Parse({"s.json", "--first-frame", "5", "--last-frame", "5"}, options, error)) << error;
  ASSERT_EQ(options.changes.size(), 2u);
  EXPECT_EQ(options.changes[0].intValue, 5);
  EXPECT_EQ(options.changes[1].intValue, 5);
}

TEST(CommandLineOptions, TakeWhatTheyMean) {
  struct Case {
    std::vector<std::string> arguments;
    std::string scene;
    Kind kind;
    double real;
    std::string text;
  };
  // here is the working folder that each relative output is resolved against. 'out/..' keeps its
  // dots and gains a trailing slash, while './a//b.swf' loses its leading dot and its doubled
  // slash.
  const std::string here = std::filesystem::current_path().string();
  // Each case names the scene, the kind of change expected and its real or text value; Kind::Press
  // marks a case that should give no change at all.
  const Case cases[] = {
      {{"s.json", "--crease-angle", "1e-320"}, "s.json", Kind::Angle, 1e-320, ""},  // too small to be exact
      {{"s.json", "--line-transparency", "1e-400"}, "s.json", Kind::Percent, 0.0, ""},
      {{"s.json", "--crease-angle", "180"}, "s.json", Kind::Angle, 180.0, ""},
      {{"s.json", "--crease-angle=0"}, "s.json", Kind::Angle, 0.0, ""},
      // After an equals sign the value is the rest of the argument, equals signs and all.
      {{"--output=a=b", "s.json"}, "s.json", Kind::Text, 0.0, here + "/a=b"},
      {{"s.json", "--output="}, "s.json", Kind::Text, 0.0, ""},
      // Relative output paths start from here; a folder keeps its trailing slash.
      {{"--output", ".", "--", "-odd.json"}, "-odd.json", Kind::Text, 0.0, here + "/"},
      {{"s.json", "--output", "out/.."}, "s.json", Kind::Text, 0.0, here + "/out/../"},
      {{"s.json", "--output", here}, "s.json", Kind::Text, 0.0, here + "/"},
      {{"s.json", "--output", "film"}, "s.json", Kind::Text, 0.0, here + "/film"},
      {{"s.json", "--output", "./a//b.swf"}, "s.json", Kind::Text, 0.0, here + "/a/b.swf"},
      {{"s.json", "--output", ""}, "s.json", Kind::Text, 0.0, ""},
      {{"--", "--help"}, "--help", Kind::Press, 0.0, ""},
  };
  // Tiny values stay as parsed: 1e-320 is kept, while 1e-400 underflows to a percentage of 0 and
  // is accepted, unlike '1e400', which overflows and is refused.
  for (const auto& test : cases) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(Parse(test.arguments, options, error)) << error;
    EXPECT_EQ(options.scene, test.scene);
    // Even '--help' after '--' is taken as a file name, so help stays false.
    EXPECT_FALSE(options.help);
    if (test.kind == Kind::Press) {
      EXPECT_TRUE(options.changes.empty());
      continue;
    }
    ASSERT_EQ(options.changes.size(), 1u) << test.arguments[1];
    // EXPECT_EQ on doubles checks the parsed value exactly, with no tolerance.
    EXPECT_EQ(options.changes[0].real, test.real) << test.arguments[1];
    EXPECT_EQ(options.changes[0].text, test.text) << test.arguments[1];
  }
}

TEST(CommandLineHelp, ListsEveryOption) {
  const std::string help = hostapp::CommandLineHelp();
  // '--background ' keeps its trailing space so it matches only that option itself, not the start
  // of '--background-brightness'.
  for (const char* option :
       {"--take-render-settings", "--first-frame", "--last-frame", "--fps", "--size-preset",
        "--width", "--height", "--output", "--style", "--faces", "--background ",
        "--background-brightness", "--outlines", "--no-outlines", "--creases", "--no-creases",
        "--crease-angle", "--line-width", "--line-colour", "--line-brightness",
        "--line-transparency", "--html", "--no-html", "--player-menu", "--no-player-menu",
        "--loop", "--no-loop", "--play", "--no-play", "--quality", "--window-mode", "--align-h",
        "--align-v", "--overwrite", "--save-as-offered", "--save-settings", "--plugin",
        "-h, --help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
